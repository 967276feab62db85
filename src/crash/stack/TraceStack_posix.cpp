// TraceStack on our own process: modules from the dynamic linker, memory through the
// guarded read with a snapshot of the readable ranges taken once per trace.
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/AppDir.h"
#include "base/FileBytes.h"
#include "crash/code/GuardedRead.h"
#include "crash/code/LiveCode.h"
#include "crash/maps/ElfImage.h"
#include "crash/maps/MappedFile.h"
#include "crash/stack/DynamicSymbols.h"
#include "crash/stack/PageCachedReader.h"
#include "crash/stack/StackTracer.h"

namespace {

int AddModule(dl_phdr_info* info, size_t, void* data) {
  auto& modules = *static_cast<std::vector<TModuleEntry>*>(data);
  TModuleEntry module;
  // dl_iterate_phdr reports the main program with an empty or null name.
  module.mainModule = !info->dlpi_name || !*info->dlpi_name;
  module.path = module.mainModule ? ExecutablePath() : info->dlpi_name;
  module.base = info->dlpi_addr;
  // dlpi_addr is the load bias, which is added to the program headers' virtual addresses to give
  // the ranges.
  module.headersRead = RangesFromProgramHeaders(info->dlpi_phdr, info->dlpi_phnum, info->dlpi_addr,
                                                module.codeRange, module.dataRange);
  // Returning 0 keeps dl_iterate_phdr going; modules without a path or readable headers are left
  // out.
  if (module.path.empty() || !module.headersRead) return 0;
  for (int k = 0; k < info->dlpi_phnum; ++k)
    if (info->dlpi_phdr[k].p_type == PT_GNU_EH_FRAME) module.unwindIndex = info->dlpi_addr + info->dlpi_phdr[k].p_vaddr;
  module.fileName = std::filesystem::path(module.path).filename().string();
  modules.push_back(std::move(module));
  return 0;
}

// Names and code ranges come from the module cache; import slots from the analysis's own
// view of the loaded code, kept for the process so that each module's relocations are
// read once.
class LiveStackEnvironment : public TStackEnvironment {
public:
  // snapshot_ is declared before memory_, so it is built first, as the reader needs. Readable and
  // every read answer from the ranges as they were when this environment was made.
  explicit LiveStackEnvironment(TModuleCache& modules)
      : snapshot_(ReadableRangesSnapshot()), memory_(snapshot_), modules_(modules) {}

  const MemoryReader& Memory() const override { return memory_; }
  bool Readable(uintptr_t address) const override { return snapshot_.IsReadable(address); }
  std::vector<TModuleEntry> LoadedModules() const override {
    std::vector<TModuleEntry> modules;
    dl_iterate_phdr(AddModule, &modules);
    return modules;
  }
  void LoadDetails(TModuleEntry& module) const override {
    // The symbol map is preferred; only without one is the module file opened and its dynamic
    // exports read, rebased to module.base.
    module.map = GetModuleMap(module.codeRange.start);
    if (module.HasMap()) return;
    TMappedFile file(module.path);
    if (file.IsOpen()) module.exports = ReadDynamicExports(file.Bytes(), module.base);
  }
  bool ModuleCodeRange(uint64_t address, uint64_t& start, uint64_t& end) const override {
    // These lookups use the shared module cache, so a module missing from it yields false, 0 or an
    // empty name.
    const int index = modules_.Find(uintptr_t(address));
    if (index == kNone) return false;
    start = modules_[index].codeRange.start, end = modules_[index].codeRange.end;
    return true;
  }
  uint64_t UnwindIndex(uint64_t address) const override {
    const int index = modules_.Find(uintptr_t(address));
    return index == kNone ? 0 : modules_[index].unwindIndex;
  }
  std::string FunctionNameAt(uint64_t address) const override {
    const int index = modules_.Find(uintptr_t(address));
    if (index == kNone) return {};
    // Detailed may load details into the shared cache, even from this const method, because
    // modules_ is a reference.
    const TModuleEntry& module = modules_.Detailed(index, *this);
    if (module.HasMap()) {
      const TMfPublic symbol = PublicAt(*module.map, uintptr_t(address));
      // Only a symbol starting exactly at address names it.
      return symbol.valid && symbol.address == address ? symbol.name : std::string();
    }
    const TExportSymbol* symbol = ExportAtOrBelow(module.exports, uintptr_t(address));
    return symbol && symbol->address == address ? symbol->name : std::string();
  }
  std::string ImportNameAt(uint64_t cell) const override { return Imports().ImportNameAt(cell); }

private:
  TReadableRanges snapshot_;
  TPageCachedReader memory_;
  TModuleCache& modules_;

  // Both statics are built once per process on first use, so relocations read for imports are kept
  // across traces. Their reader is not the guarded one.
  static const LiveCodeEnvironment& Imports() {
    static const LiveMemoryReader unguarded;
    static const LiveCodeEnvironment imports(unguarded);
    return imports;
  }
};

TTraceCaches& ProcessCaches() {
  // A function-local static, so the caches outlive each trace.
  static TTraceCaches caches;
  return caches;
}

}  // namespace

// Each /proc/self/maps line starts with its range as hex "start-end". Example: for
// "7ffd1000-7ffd3000 rw-p ..." and stackPointer 0x7ffd2000, this returns 0x7ffd3000.
uintptr_t StackMappingEnd(uintptr_t stackPointer) {
  std::string text;
  if (ReadFileBytes("/proc/self/maps", text) != 0) return 0;
  for (size_t at = 0; at < text.size();) {
    char* rest;
    const uintptr_t start = std::strtoull(text.c_str() + at, &rest, 16);
    // A line without '-' gets end 0 and so never matches.
    const uintptr_t end = *rest == '-' ? std::strtoull(rest + 1, nullptr, 16) : 0;
    if (start <= stackPointer && stackPointer < end) return end;
    const size_t eol = text.find('\n', at);
    at = eol == std::string::npos ? text.size() : eol + 1;
  }
  return 0;
}

// noinline keeps a frame of its own, so the frame address and return address used below belong to
// this call.
__attribute__((noinline)) TStackTrace TraceStack(const TTraceInput& given) {
  TTraceInput input = given;
  if (!input.stackBegin && !input.stackEnd) {
    // The caller's stack, above our own saved frame pointer and return address: the return
    // address is the start, not an item of its own.
    const auto frame = uintptr_t(__builtin_frame_address(0));
    // On x86-64 the saved rbp lies at frame and the return address at frame + 8, so the caller's
    // stack starts 16 bytes up.
    input.stackBegin = frame + 16;
    input.stackEnd = StackMappingEnd(frame);
    if (!input.framePointer) input.framePointer = frame;
  }
  if (!input.startAddress && !input.startIsException)
    input.startAddress = uintptr_t(__builtin_extract_return_addr(__builtin_return_address(0)));
  TProgress progress(input.progress);
  const LiveStackEnvironment environment(ProcessCaches().modules);
  TStackTracer tracer(environment, ProcessCaches(), input, progress);
  return tracer.Run();
}

void ClearTraceCaches() {
  // Nothing is locked, so this must not run while a trace is running.
  ProcessCaches().modules.Clear();
  ProcessCaches().functions.Clear();
}
