#include "shell/TextBytes.h"

#include <QList>
#include <cstdint>

namespace {

constexpr char32_t kEscapeBase = 0xF780;  // U+F780..U+F7FF carry the bytes 0x80..0xFF
constexpr char32_t kEscapeEnd = kEscapeBase + 0x80;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at text[at] and its code point, or 0 when the byte
// there does not start one (overlong forms, surrogates and values past U+10FFFF included).
size_t DecodeSequence(std::string_view text, size_t at, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(next)) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  // A genuine character of the escape range would read back as a byte: carry its bytes
  // as escapes instead, so the round trip stays exact.
  if (codePoint >= kEscapeBase && codePoint < kEscapeEnd) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

QString BytesToQString(std::string_view bytes) {
  QString text;
  text.reserve(qsizetype(bytes.size()));
  for (size_t at = 0; at < bytes.size();) {
    char32_t codePoint = 0;
    const size_t length = DecodeSequence(bytes, at, codePoint);
    if (length == 0) {
      codePoint = kEscapeBase + (static_cast<unsigned char>(bytes[at]) - 0x80);
      at += 1;
    } else {
      at += length;
    }
    text += QString::fromUcs4(&codePoint, 1);
  }
  return text;
}

std::string QStringToBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(size_t(text.size()));
  for (const char32_t codePoint : text.toUcs4()) {
    if (codePoint >= kEscapeBase && codePoint < kEscapeEnd) {
      bytes += static_cast<char>(codePoint - kEscapeBase + 0x80);
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      AppendUtf8(bytes, 0xFFFD);  // a lone surrogate has no bytes of its own
    } else {
      AppendUtf8(bytes, codePoint);
    }
  }
  return bytes;
}
