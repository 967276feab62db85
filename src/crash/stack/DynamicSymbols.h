#pragma once
// The functions a module exports through its dynamic symbol table, read from the bytes of
// its file (never outside them), for naming code in modules without a symbol map. Read
// from the file rather than asked of the dynamic linker, so that it is safe while the
// other threads are held. Not for signal handlers.
#include <string_view>
#include <vector>

#include "crash/stack/StackEnvironment.h"

// The defined function symbols of ".dynsym" and the entry point, at their addresses plus
// bias, sorted by address, one per address. An entry without a name is "#" + its index.
std::vector<TExportSymbol> ReadDynamicExports(std::string_view file, uintptr_t bias);

// The export nearest at or below address, or null.
const TExportSymbol* ExportAtOrBelow(const std::vector<TExportSymbol>& exports, uintptr_t address);
