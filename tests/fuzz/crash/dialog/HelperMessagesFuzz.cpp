// Random bytes as the dialog helper's input: split into messages and decode each one;
// whatever decodes must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "crash/dialog/DialogProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MessageSplitter splitter;
  splitter.Append(std::string_view(reinterpret_cast<const char*>(data), size));
  while (auto message = splitter.Next()) {
    if (message->first == HelperMessage::Request) {
      if (auto request = DecodeRequest(message->second))
        if (EncodeRequest(*request) != message->second) abort();
    } else if (message->first == HelperMessage::Progress) {
      DecodeProgress(message->second);
    }
  }
  return 0;
}
