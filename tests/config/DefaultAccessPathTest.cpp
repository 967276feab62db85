/*
 * Checks that DefaultAccessPath takes the Access program's location from system.reg in the Wine
 * prefix named by WINEPREFIX, or from HOME/.wine when that variable is unset or empty. Each case
 * writes a fixture registry into a fresh temporary prefix and compares the path returned. A value
 * of another type must raise ERegistryException with a fixed message.
 */
#include "config/DefaultAccessPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/Exceptions.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

std::string Fixture(const char* name) {
  return TempDir::Read(std::string(BRENVOLL_TEST_DATA "/config/wine/") + name);
}

TEST(DefaultAccessPath, FromThePrefixRegistry) {
  struct Case {
    const char* label;
    const char* fixture;  // copied to the prefix as system.reg; null: no file
    const char* expected;
  };
  // A missing file or a missing value gives an empty folder, so the result is just \Msaccess.exe;
  // a value that already ends in a backslash still gets one more, giving two.
  const Case cases[] = {
      {"prefix without registry", nullptr, "\\Msaccess.exe"},
      {"key present", "office97.reg", "C:\\Program Files\\Microsoft Office\\Office\\Msaccess.exe"},
      {"value ending in a backslash: doubled", "trailing-backslash.reg", "C:\\Office\\\\Msaccess.exe"},
      {"key without the value", "no-value.reg", "\\Msaccess.exe"},
      {"64-bit prefix: the 32-bit view", "win64.reg",
       "C:\\Program Files (x86)\\Office\\Msaccess.exe"},
      {"expandable text stored as bytes", "expandable-hex.reg", "C:\\Off\xe9" "ce\\Msaccess.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir prefix;
    if (c.fixture != nullptr) prefix.Write("system.reg", Fixture(c.fixture));
    ScopedEnv wine("WINEPREFIX", prefix.Path());
    EXPECT_EQ(DefaultAccessPath(), c.expected);
  }
}

TEST(DefaultAccessPath, ValueOfAnotherTypeRaises) {
  TempDir prefix;
  prefix.Write("system.reg", Fixture("dword.reg"));
  ScopedEnv wine("WINEPREFIX", prefix.Path());
  try {
    DefaultAccessPath();
    FAIL() << "no error raised";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'OfficeBin'");
  }
}

TEST(DefaultAccessPath, WithoutWineprefixTheHomePrefix) {
  TempDir home;
  std::filesystem::create_directory(home.File(".wine"));
  home.Write(".wine/system.reg", Fixture("trailing-backslash.reg"));
  // An empty optional leaves WINEPREFIX unset, while an empty string sets it to nothing; both must
  // fall back to HOME.
  for (const std::optional<std::string>& unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(unset ? "WINEPREFIX empty" : "WINEPREFIX unset");
    ScopedEnv wine("WINEPREFIX", unset);
    ScopedEnv homeVar("HOME", home.Path());
    EXPECT_EQ(DefaultAccessPath(), "C:\\Office\\\\Msaccess.exe");
  }
}

}  // namespace
