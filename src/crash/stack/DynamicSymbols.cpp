/*
 * Reads the defined function symbols of a module's .dynsym straight from the file's bytes, shifts
 * them by the load bias and adds the ELF entry point. It then sorts and deduplicates them by
 * address, so that ExportAtOrBelow can binary-search the result.
 */
#include "crash/stack/DynamicSymbols.h"

#include <algorithm>
#include <cstring>
#include <elf.h>

#include "crash/maps/ElfImage.h"

namespace {

std::string SymbolName(std::string_view strings, uint32_t offset, size_t index) {
  // An offset of 0, or one outside the string table, gives "#index" instead of a read past the
  // table; otherwise the name runs to the first NUL or to the table's end.
  if (offset == 0 || offset >= strings.size()) return "#" + std::to_string(index);
  const std::string_view rest = strings.substr(offset);
  return std::string(rest.substr(0, rest.find('\0')));
}

}  // namespace

std::vector<TExportSymbol> ReadDynamicExports(std::string_view file, uintptr_t bias) {
  std::vector<TExportSymbol> exports;
  const auto symbols = ElfSection(file, ".dynsym");
  const auto strings = ElfSection(file, ".dynstr");
  if (symbols && strings) {
    const size_t count = symbols->size() / sizeof(Elf64_Sym);
    // Entry 0 of a symbol table is the reserved null symbol. A trailing partial entry is already
    // dropped by the integer division above.
    for (size_t i = 1; i < count; ++i) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, symbols->data() + i * sizeof symbol, sizeof symbol);
      // Undefined (SHN_UNDEF) symbols are imports with no code in this module, so they are
      // skipped.
      if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF) continue;
      exports.push_back({uintptr_t(symbol.st_value + bias), SymbolName(*strings, symbol.st_name, i)});
    }
  }
  Elf64_Ehdr header;
  if (LooksLikeElf(file) && file.size() >= sizeof header) {
    std::memcpy(&header, file.data(), sizeof header);
    if (header.e_entry) exports.push_back({uintptr_t(header.e_entry + bias), "<entry point>"});
  }
  // The sort is stable, so unique keeps the first symbol at each address in .dynsym order, and the
  // entry point, appended last, loses to any symbol at the same address.
  std::stable_sort(exports.begin(), exports.end(),
                   [](const TExportSymbol& a, const TExportSymbol& b) { return a.address < b.address; });
  exports.erase(std::unique(exports.begin(), exports.end(),
                            [](const TExportSymbol& a, const TExportSymbol& b) { return a.address == b.address; }),
                exports.end());
  return exports;
}

const TExportSymbol* ExportAtOrBelow(const std::vector<TExportSymbol>& exports, uintptr_t address) {
  auto next = std::upper_bound(exports.begin(), exports.end(), address,
                               [](uintptr_t a, const TExportSymbol& e) { return a < e.address; });
  // upper_bound finds the first export above address, and the one before it is the answer. With
  // exports at 0x1000 and 0x2000, address 0x1fff gives 0x1000, and 0x0fff gives null.
  return next == exports.begin() ? nullptr : &*std::prev(next);
}
