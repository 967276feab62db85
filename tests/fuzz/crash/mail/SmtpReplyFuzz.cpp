// The SMTP reply reader on arbitrary received pieces: the input is cut into pieces at
// each 0xff byte, and the reader is asked for several replies in a row.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crash/mail/SmtpReply.h"

namespace {
class Pieces : public ReplySource {
public:
  explicit Pieces(std::string_view input) {
    size_t at = 0;
    while (at <= input.size()) {
      size_t cut = input.find('\xff', at);
      if (cut == std::string_view::npos) cut = input.size();
      pieces_.emplace_back(input.substr(at, cut - at));
      at = cut + 1;
    }
  }
  std::optional<std::string> Receive() override {
    if (next_ >= pieces_.size()) return std::nullopt;
    return pieces_[next_++];
  }

private:
  std::vector<std::string> pieces_;
  size_t next_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pieces source(std::string_view(reinterpret_cast<const char*>(data), size));
  bool authLogin = false;
  for (const char* code : {"220", "250", "334", "354"}) (void)ReadSmtpReply(source, code, &authLogin);
  return 0;
}
