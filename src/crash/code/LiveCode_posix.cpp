// The system calls behind LiveCodeEnvironment: the dynamic linker's module list, dladdr
// and the dynamic sections in memory.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <map>
#include <string>
#include <vector>

#include "crash/code/LiveCode.h"
#include "crash/maps/MapFile.h"

namespace {

// One loaded module as the dynamic linker reports it: its load bias, the span covered by its
// executable segments, and the addresses of its unwind index and dynamic section. Each field is
// zero when the module has none.
struct LoadedModule {
  uintptr_t bias = 0;
  // These are the lowest start and the highest end over all executable PT_LOAD segments, so any
  // gap between those segments falls inside the range.
  uintptr_t codeStart = 0, codeEnd = 0;
  uintptr_t unwindIndex = 0;
  uintptr_t dynamic = 0;
};

// Carries the wanted address into the dl_iterate_phdr callback and brings the matching module back
// out.
struct ModuleQuery {
  uintptr_t address;
  LoadedModule module;
  bool found = false;
};

// A nonzero return stops dl_iterate_phdr, so the first module wins. It must hold the address in
// some loadable segment and have at least one executable segment. The test address - start < memsz
// avoids forming start + memsz. Example: a segment at 0x1000 of size 0x200 holds 0x11ff but not
// 0x1200.
int VisitModule(dl_phdr_info* info, size_t, void* data) {
  auto* query = static_cast<ModuleQuery*>(data);
  bool holds = false;
  LoadedModule module;
  module.bias = info->dlpi_addr;
  // UINTPTR_MAX means no executable segment seen yet, so the first std::min takes a real start.
  module.codeStart = UINTPTR_MAX;
  for (int k = 0; k < info->dlpi_phnum; ++k) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[k];
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD) {
      if (query->address >= start && query->address - start < ph.p_memsz) holds = true;
      if (ph.p_flags & PF_X) {
        module.codeStart = std::min(module.codeStart, start);
        module.codeEnd = std::max(module.codeEnd, start + ph.p_memsz);
      }
    } else if (ph.p_type == PT_GNU_EH_FRAME) {
      module.unwindIndex = start;
    } else if (ph.p_type == PT_DYNAMIC) {
      module.dynamic = start;
    }
  }
  // A module without any executable segment is passed over even when it holds the address, and the
  // walk goes on.
  if (!holds || module.codeStart == UINTPTR_MAX) return 0;
  query->module = module;
  query->found = true;
  return 1;
}

// Walks the module list afresh on every call. When nothing matches, the result is false and the
// module is left default.
bool FindModule(uintptr_t address, LoadedModule& module) {
  ModuleQuery query{address, {}};
  dl_iterate_phdr(VisitModule, &query);
  module = query.module;
  return query.found;
}

}  // namespace

bool LiveCodeEnvironment::ModuleCodeRange(uint64_t address, uint64_t& start, uint64_t& end) const {
  LoadedModule module;
  if (!FindModule(uintptr_t(address), module)) return false;
  start = module.codeStart, end = module.codeEnd;
  return true;
}

uint64_t LiveCodeEnvironment::UnwindIndex(uint64_t address) const {
  LoadedModule module;
  return FindModule(uintptr_t(address), module) ? module.unwindIndex : 0;
}

// PublicNameAt is asked first. A dladdr name is accepted only when the symbol starts exactly at
// the address, so an address inside a function yields no name.
std::string LiveCodeEnvironment::FunctionNameAt(uint64_t address) const {
  std::string name = PublicNameAt(uintptr_t(address));
  if (!name.empty()) return name;
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname &&
      reinterpret_cast<uint64_t>(info.dli_saddr) == address)
    return info.dli_sname;
  return {};
}

// Maps each slot address (bias + r_offset) of a JUMP_SLOT or GLOB_DAT relocation to its symbol's
// name. Entries come from both the PLT relocation table and the general RELA table. Every read
// goes through reader_, and a failed read ends or skips only the part it belongs to.
std::map<uint64_t, std::string> LiveCodeEnvironment::ReadImports(uintptr_t bias, uintptr_t dynamic) const {
  std::map<uint64_t, std::string> slots;
  if (!dynamic) return slots;
  // Row 0 holds the PLT relocations and row 1 the general ones; each row is an address and a size
  // in bytes.
  uint64_t tables[2][2] = {}, symbols = 0, strings = 0, stringsSize = 0;
  // The dynamic linker has relocated the pointers of the dynamic section in place; an
  // entry still below the bias is an unrelocated offset.
  auto pointer = [&](uint64_t value) { return value < bias ? value + bias : value; };
  // The dynamic section has no count. The walk stops at DT_NULL or at the first entry that cannot
  // be read.
  for (uintptr_t at = dynamic;; at += sizeof(ElfW(Dyn))) {
    ElfW(Dyn) dyn;
    if (!reader_.ReadExactly(at, &dyn, sizeof dyn) || dyn.d_tag == DT_NULL) break;
    switch (dyn.d_tag) {
      case DT_JMPREL: tables[0][0] = pointer(dyn.d_un.d_ptr); break;
      case DT_PLTRELSZ: tables[0][1] = dyn.d_un.d_val; break;
      case DT_RELA: tables[1][0] = pointer(dyn.d_un.d_ptr); break;
      case DT_RELASZ: tables[1][1] = dyn.d_un.d_val; break;
      case DT_SYMTAB: symbols = pointer(dyn.d_un.d_ptr); break;
      case DT_STRTAB: strings = pointer(dyn.d_un.d_ptr); break;
      case DT_STRSZ: stringsSize = dyn.d_un.d_val; break;
      default: break;
    }
  }
  // Without both a symbol table and a string table no name can be resolved.
  if (!symbols || !strings) return slots;
  for (auto& [table, size] : tables) {
    // A size above 16 MiB (1 << 24 bytes) is taken as not a real table. Trailing bytes short of a
    // whole entry are dropped by the division.
    if (!table || size > (1u << 24)) continue;
    std::vector<ElfW(Rela)> relocations(size / sizeof(ElfW(Rela)));
    if (!reader_.ReadExactly(uintptr_t(table), relocations.data(), relocations.size() * sizeof(ElfW(Rela))))
      continue;
    for (const ElfW(Rela)& r : relocations) {
      const uint32_t type = ELF64_R_TYPE(r.r_info), index = ELF64_R_SYM(r.r_info);
      // Symbol index 0 is the null symbol and has no name.
      if ((type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT) || index == 0) continue;
      ElfW(Sym) sym;
      if (!reader_.ReadExactly(uintptr_t(symbols + uint64_t(index) * sizeof sym), &sym, sizeof sym) ||
          sym.st_name >= stringsSize)
        continue;
      char name[256];
      // Reads at most 255 bytes and terminates the buffer at the count actually read. The
      // assignment below stops at the first NUL, so longer names come out cut at 255 characters.
      size_t got = reader_.Read(uintptr_t(strings + sym.st_name), name, sizeof name - 1);
      name[got] = 0;
      slots[bias + r.r_offset] = name;
    }
  }
  return slots;
}

// Reads a module's import slots on the first query that falls in it and caches them by bias. A
// cell outside every module, or one that is not a recorded slot, gives an empty string.
std::string LiveCodeEnvironment::ImportNameAt(uint64_t cell) const {
  LoadedModule module;
  if (!FindModule(uintptr_t(cell), module)) return {};
  auto cached = imports_.find(module.bias);
  if (cached == imports_.end()) cached = imports_.emplace(module.bias, ReadImports(module.bias, module.dynamic)).first;
  auto slot = cached->second.find(cell);
  return slot == cached->second.end() ? std::string() : slot->second;
}

// Entry point for the running process: wraps the readable-range snapshot in a live reader and
// analyses in 64-bit mode.
TFunctionInfo AnalyzeFunction(uintptr_t entry, const TReadableRanges* snapshot) {
  LiveMemoryReader reader(snapshot);
  LiveCodeEnvironment environment(reader);
  return AnalyzeFunction(uint64_t(entry), reader, CodeMode::Bits64, environment);
}
