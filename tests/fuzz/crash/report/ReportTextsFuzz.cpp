// Random texts for every parser of the report's system texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crash/report/SystemTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Every parser gets the same bytes; results are dropped, and only staying inside the text is
  // checked.
  OsReleasePrettyName(text);
  ParseCpuInfo(text);
  MemInfoBytes(text, "MemAvailable");
  PrivateNonImageBytes(text);
  JoinCommandLine(CommandLineArguments(text));
  ThreadStateLetter(text);
  // The signal number is the first byte modulo 70, so 0 to 69; an empty input uses 1.
  SignalCaught(text, size > 0 ? data[0] % 70 : 1);
  SharedObjectVersion(text);
  return 0;
}
