/*
 * Builds the report mail in the order it goes over the wire: header lines, then the MIME text part
 * with the dot-stuffed body, then one base64 part per attachment streamed through the caller's
 * send function, then the closing line. All parts use the one boundary string, so the Content-Type
 * line and every delimiter line agree. Nothing here touches a socket.
 */
#include "crash/mail/SmtpMessage.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "crash/mail/MailText.h"

namespace {
const std::string kBoundary(kMimeBoundary);

bool EndsWithPng(std::string_view path) {
  return path.size() >= 4 && AsciiLower(path.substr(path.size() - 4)) == ".png";
}

// Lines per read: as many whole base64 lines as fit one send piece of 1024 bytes.
constexpr size_t kLinesPerRead = 13;
}  // namespace

std::string MessageHeader(std::string_view recipients, std::string_view from,
                          std::string_view encodedSubject, std::chrono::system_clock::time_point now) {
  // Date and Message-ID both come from the same now, so they name one moment.
  return "To: " + HeaderAddress(recipients) + "\r\n" +
         "From: " + HeaderAddress(from) + "\r\n" +
         "Subject: " + std::string(encodedSubject) + "\r\n" +
         "Date: " + MailDateText(now) + "\r\n" +
         "Message-ID: " + NewMessageId(now) + "\r\n";
}

std::string TransparentBody(std::string_view body) {
  std::string out;
  out.reserve(body.size() + body.size() / 32 + 2);
  bool lineStart = true;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    // This is checked before lineStart is cleared, so a dot at the very start of the body counts
    // too: "a\n.b" becomes "a\r\n..b".
    if (lineStart && c == '.') out += '.';
    lineStart = false;
    if (c == '\n') {
      // An LF that already follows a CR gets no second CR, so existing CR LF pairs stay as they
      // are. A lone CR is not changed.
      if (i == 0 || body[i - 1] != '\r') out += '\r';
      lineStart = true;
    }
    out += c;
  }
  return out;
}

std::string MimeTextPart(std::string_view transparentBody) {
  return "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"" + kBoundary + "\"\r\n"
         "\r\n"
         "This is a multi-part message in MIME format.\r\n"
         "\r\n"
         "--" + kBoundary + "\r\n"
         "Content-Type: text/plain; charset=\"iso-8859-1\"\r\n"
         "Content-Transfer-Encoding: 8bit\r\n"
         "\r\n" +
         std::string(transparentBody) + "\r\n";
}

std::string MimeClosingLine() { return "--" + kBoundary + "--\r\n"; }

std::string AttachmentPartHeader(std::string_view path) {
  // Both separators count: "logs\shot.PNG" gives the name "shot.PNG" and, through EndsWithPng, the
  // type image/png.
  size_t slash = path.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  std::string type = EndsWithPng(path) ? "image/png" : "application/octet-stream";
  return "--" + kBoundary + "\r\n"
         "Content-Type: " + type + "; name=\"" + name + "\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=\"" + name + "\"\r\n"
         "\r\n";
}

bool SendAttachmentPart(const std::function<bool(std::string_view)>& send, const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  uint64_t left = uint64_t(size);
  // This check comes before the part header is sent, so an empty file leaves no part in the
  // message at all.
  if (left == 0) return true;
  send(AttachmentPartHeader(path));
  // Thirteen lines of 57 bytes make 741 file bytes per read. With CR LF these become 13 × 78 =
  // 1014 characters, under 1024; a fourteenth line would make 1092.
  char bytes[kAttachmentLineBytes * kLinesPerRead];
  std::string lines;
  lines.reserve(kLinesPerRead * 78);
  bool sentLines = false;
  while (left > 0) {
    size_t want = size_t(std::min<uint64_t>(left, sizeof bytes));
    if (std::fread(bytes, 1, want, file.get()) != want) {
      if (sentLines) send("\r\n");
      return false;
    }
    left -= want;
    lines.clear();
    for (size_t at = 0; at < want; at += kAttachmentLineBytes) {
      // 741 is a multiple of 57, so only the final read can end in a line shorter than 57 bytes.
      AppendBase64(lines, std::string_view(bytes + at, std::min(kAttachmentLineBytes, want - at)));
      lines += "\r\n";
    }
    // A broken connection ends the reading; the dialogue's next step reports it.
    if (!send(lines)) return true;
    sentLines = true;
  }
  return true;
}
