/*
 * Encodes and decodes the helper messages. VisitFields fixes one field order that both
 * EncodeRequest and DecodeRequest follow, so the two ends stay in step. MessageSplitter cuts
 * framed messages off a growing buffer. Once it sees a bad header it stays broken.
 */
#include "crash/dialog/DialogProtocol.h"

#include <type_traits>

#include "crash/maps/ByteReader.h"

namespace {

// No report comes near this; a longer length means the stream is not ours.
constexpr uint32_t kMaxMessage = 64u << 20;

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01.
void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char(value >> (8 * i)));
}
void PutString(std::string& out, std::string_view text) {
  PutU32(out, uint32_t(text.size()));
  out.append(text);
}

// The request's fields in their order on the wire, for writing and reading alike.
template <typename Request, typename Visitor>
void VisitFields(Request& r, Visitor&& visit) {
  // Any change to the fields or their order here changes the wire format for both sides together.
  for (auto* flag : {&r.frozen, &r.canContinue, &r.closeConditionMet, &r.restartConditionMet,
                     &r.detailsAtStart, &r.clipboardCopy, &r.countdownOnContinue,
                     &r.ownerDrawnButtons, &r.reportFileRelative})
    visit(*flag);
  visit(r.countdownSeconds);
  visit(r.reportFileMaxSize);
  for (auto* text : {&r.title, &r.text, &r.report, &r.reportFile, &r.settings})
    visit(*text);
  for (auto& caption : r.captions) visit(caption);
}

}  // namespace

std::string EncodeMessage(HelperMessage tag, std::string_view body) {
  std::string out(1, char(tag));
  PutString(out, body);
  return out;
}

std::string EncodeRequest(const DialogRequest& request) {
  std::string out;
  VisitFields(request, [&](const auto& field) {
    using T = std::decay_t<decltype(field)>;
    // A bool takes one byte, 0 or 1. An int32_t takes its bit pattern as four little-endian bytes.
    // Everything else is a length-prefixed string.
    if constexpr (std::is_same_v<T, bool>) out.push_back(field ? 1 : 0);
    else if constexpr (std::is_same_v<T, int32_t>) PutU32(out, uint32_t(field));
    else PutString(out, field);
  });
  return out;
}

std::string EncodeProgress(uint16_t perMille) {
  // Low byte first, so 1000 becomes e8 03.
  return std::string{char(perMille & 0xff), char(perMille >> 8)};
}

std::optional<DialogRequest> DecodeRequest(std::string_view body) {
  DialogRequest request;
  ByteReader reader(body);
  VisitFields(request, [&](auto& field) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, bool>) {
      uint8_t byte = 0;
      // A failed read leaves the default in place; Ok() below catches the failure once for all
      // fields.
      if (reader.U8(byte)) field = byte != 0;
    } else if constexpr (std::is_same_v<T, int32_t>) {
      uint32_t value = 0;
      if (reader.U32(value)) field = int32_t(value);
    } else {
      reader.LongString(field);
    }
  });
  // A body that is too short, or one with bytes left over, rejects the whole request.
  if (!reader.Ok() || reader.Remaining() != 0) return std::nullopt;
  return request;
}

std::optional<uint16_t> DecodeProgress(std::string_view body) {
  ByteReader reader(body);
  uint16_t value = 0;
  if (!reader.U16(value) || reader.Remaining() != 0) return std::nullopt;
  return value;
}

std::optional<std::pair<HelperMessage, std::string>> MessageSplitter::Next() {
  if (broken_) return std::nullopt;
  ByteReader reader(buffer_);
  uint8_t tag = 0;
  uint32_t length = 0;
  // Fewer than the five header bytes means waiting for more, not a broken stream.
  if (!reader.U8(tag) || !reader.U32(length)) return std::nullopt;
  // A tag outside 1 to 3 or a length over 64 MiB sets broken_ for good, and every later call
  // returns nothing.
  if (tag < uint8_t(HelperMessage::Progress) || tag > uint8_t(HelperMessage::Recovered) ||
      length > kMaxMessage) {
    broken_ = true;
    return std::nullopt;
  }
  if (reader.Remaining() < length) return std::nullopt;
  // The body starts after the five header bytes (tag and length). It is copied out before the
  // message is erased from the buffer.
  std::pair<HelperMessage, std::string> message{HelperMessage(tag), buffer_.substr(5, length)};
  buffer_.erase(0, 5 + size_t(length));
  return message;
}
