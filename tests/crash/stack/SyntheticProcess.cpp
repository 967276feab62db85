/*
 * CodeBuilder assembles x86-64 bytes at a chosen address, SyntheticProcess answers the tracer's
 * queries from its module list and its byte memory, and AddPublic and AddLine fill a module's map.
 * Tests add modules, place code and stack words into memory, and then call Trace. Trace builds
 * fresh caches and progress for each call and runs one TStackTracer over this environment.
 */
#include "SyntheticProcess.h"

#include <algorithm>
#include <memory>

uintptr_t CodeBuilder::Call(uintptr_t target) {
  bytes_.push_back(0xe8);
  // rel32 counts from the end of the instruction. After the opcode, Here() sits at the
  // displacement, and 4 more bytes reach the next instruction. Starting at 0x1000, a call to
  // 0x2000 stores 0x2000 - 0x1005 = 0xffb and returns 0x1005.
  Le32(uint32_t(target - (Here() + 4)));
  return Here();
}

uintptr_t CodeBuilder::Through(uint8_t modrm, uintptr_t cell) {
  Bytes({0xff, modrm});
  // The RIP-relative displacement follows the same rule: it counts from the address just past the
  // four-byte field.
  Le32(uint32_t(cell - (Here() + 4)));
  return Here();
}

void CodeBuilder::Le32(uint32_t value) {
  // Least significant byte first, as x86 stores it.
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(uint8_t(value >> shift));
}

// The first module whose code range contains the address wins.
bool SyntheticProcess::ModuleCodeRange(uint64_t address, uint64_t& start, uint64_t& end) const {
  for (const TModuleEntry& module : modules)
    if (module.codeRange.Contains(uintptr_t(address))) {
      start = module.codeRange.start, end = module.codeRange.end;
      return true;
    }
  return false;
}

// Only an exact symbol address matches; any other address gives an empty name.
std::string SyntheticProcess::FunctionNameAt(uint64_t address) const {
  for (const TModuleEntry& module : modules)
    if (module.HasMap())
      for (const TMfPublic& symbol : module.map->publics)
        if (symbol.address == address) return symbol.name;
  return {};
}

TModuleEntry& SyntheticProcess::AddModule(const std::string& path, TAddressRange code, bool withMap,
                                          const std::string& unit) {
  TModuleEntry module;
  module.path = path;
  module.fileName = path.substr(path.rfind('/') + 1);
  // The base is the code start rounded down to 4 KiB, so code at 0x401234 gives base 0x401000.
  module.base = code.start & ~uintptr_t(0xfff);
  module.codeRange = code;
  module.headersRead = true;
  module.detailsLoaded = true;
  // A map object is attached even without withMap, but it is then left unloaded and empty.
  auto map = std::make_shared<TMapFile>();
  if (withMap) {
    map->loaded = true;
    map->fileName = path;
    map->codeRange = code;
    map->segments.push_back({true, true, code.start, uint32_t(code.end - code.start), unit});
  }
  module.map = map;
  modules.push_back(module);
  // A deque keeps references to its elements valid on push_back, so the returned entry survives
  // later AddModule calls.
  return modules.back();
}

void SyntheticProcess::PlaceWords(uintptr_t at, const std::vector<uintptr_t>& words) {
  std::vector<uint8_t> bytes(words.size() * sizeof(uintptr_t));
  // The words are copied as raw bytes in host byte order.
  std::copy_n(reinterpret_cast<const uint8_t*>(words.data()), bytes.size(), bytes.data());
  memory.Place(at, std::move(bytes));
}

TStackTrace SyntheticProcess::Trace(TTraceInput input) const {
  TTraceCaches caches;
  TProgress progress(input.progress);
  TStackTracer tracer(*this, caches, input, progress);
  return tracer.Run();
}

namespace {

// The module holds its map through a const pointer, and the tests change that map in place.
TMapFile& MapOf(TModuleEntry& module) { return const_cast<TMapFile&>(*module.map); }

}  // namespace

void AddLine(TModuleEntry& module, uintptr_t address, int line) {
  auto& lines = MapOf(module).lines;
  lines.push_back({line, address});
  // The lines are re-sorted after each insertion, so they stay in address order whatever order the
  // tests add them in.
  std::sort(lines.begin(), lines.end(), [](const TMfLine& a, const TMfLine& b) { return a.address < b.address; });
}

void AddPublic(TModuleEntry& module, const std::string& name, uintptr_t address, int line) {
  auto& publics = MapOf(module).publics;
  publics.push_back({true, true, name, address});
  std::sort(publics.begin(), publics.end(), [](const TMfPublic& a, const TMfPublic& b) { return a.address < b.address; });
  // A line of 0 means the public gets no line entry.
  if (line) AddLine(module, address, line);
}
