// The exports of a real library, read from its file, at the addresses the dynamic linker
// gave them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "crash/maps/MappedFile.h"
#include "crash/stack/DynamicSymbols.h"

namespace {

TEST(DynamicExports, NameTheCLibraryFunctionsWhereTheyAreLoaded) {
  Dl_info info;
  // dladdr yields the file and the load base of the library that holds qsort.
  ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&std::qsort), &info));
  TMappedFile file(info.dli_fname);
  ASSERT_TRUE(file.IsOpen());
  const auto exports = ReadDynamicExports(file.Bytes(), reinterpret_cast<uintptr_t>(info.dli_fbase));
  const auto qsort = reinterpret_cast<uintptr_t>(&std::qsort);
  // Asking at qsort + 1 shows that the lookup returns the nearest export at or below the address,
  // not only an exact match.
  const TExportSymbol* found = ExportAtOrBelow(exports, qsort + 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->address, qsort);
  EXPECT_TRUE(std::is_sorted(exports.begin(), exports.end(),
                             [](const TExportSymbol& a, const TExportSymbol& b) { return a.address < b.address; }));
}

// Bytes without an ELF header give no exports, and an empty list gives null from the lookup.
TEST(DynamicExports, NoneFromBytesThatAreNoElfFile) {
  EXPECT_TRUE(ReadDynamicExports("not an ELF file", 0x1000).empty());
  EXPECT_EQ(ExportAtOrBelow({}, 0x1000), nullptr);
}

}  // namespace
