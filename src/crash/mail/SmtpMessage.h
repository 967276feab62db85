#pragma once
// The report mail as it goes over the wire: header block, body transparency, MIME
// layout, and attachments streamed as base64 lines. Not for a signal handler.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::string_view kMimeBoundary = "Faultbox_SMTP_Boundary";
// File bytes per base64 line (76 characters).
inline constexpr size_t kAttachmentLineBytes = 57;

// "To:", "From:", "Subject:", "Date:" and "Message-ID:" lines, each ending in CR LF.
// recipients is the cleaned list, subject already encoded.
std::string MessageHeader(std::string_view recipients, std::string_view from,
                          std::string_view encodedSubject, std::chrono::system_clock::time_point now);

// The body made safe for DATA: line ends as CR LF (a bare LF becomes CR LF) and, as
// RFC 5321 asks, one more "." before every line that begins with ".", so that no line
// of the report can end the message early and every dot arrives.
std::string TransparentBody(std::string_view body);

// What follows the header block of a mail with attachments, up to and including the
// text part: MIME header lines, the preamble, the text part's header and body + CR LF.
std::string MimeTextPart(std::string_view transparentBody);
// The line that closes the last part.
std::string MimeClosingLine();

// The header of an attachment's part: type "image/png" for a ".png" path (any case), else
// "application/octet-stream"; named by the path's last component.
std::string AttachmentPartHeader(std::string_view path);

// Sends the file at path as one MIME part through send: the part header, then its bytes
// as base64 lines, read a few lines at a time so that the file never sits in memory
// whole. An empty file sends nothing and succeeds. False when the file cannot be opened
// or a read brings fewer bytes than the file held (after a CR LF when lines were sent
// already). A failing send ends the part without changing the result: the dialogue's
// next step notices the broken connection.
bool SendAttachmentPart(const std::function<bool(std::string_view)>& send, const std::string& path);
