// Arbitrary stack contents and code bytes for the stack walk, through the reader interface.
// Input: one byte of options, two bytes of stack length, the stack words, then the code of
// a module with a map (a public every 64 bytes, a line every 16) whose first half is also
// mapped again as a module without map but with two exports. The code is also read as the
// file of a module, for its exports.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "SyntheticProcess.h"
#include "crash/stack/DynamicSymbols.h"

namespace {

constexpr uintptr_t kCode = 0x401000, kPlainCode = 0x501000, kStackEnd = 0x7f1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  size_t stackBytes = size_t(data[1]) | size_t(data[2]) << 8;
  data += 3, size -= 3;
  stackBytes = std::min(stackBytes & ~size_t(7), std::min<size_t>(size & ~size_t(7), 0x1000));
  const std::vector<uint8_t> stack(data, data + stackBytes);
  const std::vector<uint8_t> code(data + stackBytes, data + size);

  SyntheticProcess process;
  const uintptr_t codeEnd = kCode + std::max<size_t>(code.size(), 1);
  TModuleEntry& mapped = process.AddModule("/fuzz/mapped.so", {kCode, codeEnd}, true, "Fuzz");
  for (uintptr_t at = kCode; at < codeEnd; at += 16) {
    if ((at - kCode) % 64 == 0) AddPublic(mapped, "F" + std::to_string(at - kCode), at);
    AddLine(mapped, at, int(at - kCode) / 16 + 1);
  }
  TModuleEntry& plain = process.AddModule("/fuzz/plain.so", {kPlainCode, kPlainCode + code.size() / 2 + 1}, false);
  plain.exports = {{kPlainCode, "plain"}, {kPlainCode + 32, "#2"}};
  process.memory.Place(kCode, code);
  process.memory.Place(kPlainCode, std::vector<uint8_t>(code.begin(), code.begin() + long(code.size() / 2)));
  process.memory.Place(kStackEnd - stack.size(), stack);

  TTraceInput input;
  input.stackBegin = kStackEnd - stack.size();
  input.stackEnd = kStackEnd;
  uintptr_t words[2] = {};
  if (!stack.empty()) std::memcpy(words, stack.data(), std::min(stack.size(), sizeof words));
  input.framePointer = flags & 1 ? words[0] : 0;
  input.startAddress = flags & 2 ? words[1] : kCode + (flags >> 4) * 4;
  input.startIsException = flags & 4;
  input.creatorAddress = flags & 8 ? kPlainCode : 0;
  input.options = {bool(flags & 16), bool(flags & 32), bool(flags & 64), bool(flags & 128), bool(flags & 1),
                   bool(flags & 2)};
  std::vector<TRecordedItem> recorded;
  if (flags & 8)
    for (size_t at = 0; at + 8 <= stack.size(); at += 8) {
      uintptr_t value;
      std::memcpy(&value, stack.data() + at, sizeof value);
      recorded.push_back({uint8_t(value & 1), value});
    }
  input.recorded = recorded.data();
  input.recordedCount = recorded.size();
  process.Trace(input);
  // The same bytes as a module file whose exports name code without a map.
  ReadDynamicExports(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()), kPlainCode);
  return 0;
}
