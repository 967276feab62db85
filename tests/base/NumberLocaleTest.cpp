/*
 * Checks that the decimal separator follows the locale variables in their order of precedence:
 * LC_ALL, then LC_NUMERIC, then LANG. C and unknown locales give the point. Start-up must copy the
 * separator into the process-wide format settings, so numbers print with it. The suite compiles
 * de_DE once into a temporary folder and points LOCPATH at it.
 */
#include "base/NumberLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/FormatSettings.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// A German number locale compiled into a folder of the test's own (the machine need not
// have it installed): its decimal separator is the comma.
class NumberLocale : public testing::Test {
protected:
  static void SetUpTestSuite() {
    // Without the locale sources the folder stays null and every test skips. A failed localedef
    // instead fails each test.
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) return;
    folder = new TempDir;
    const std::string build = "localedef -i de_DE -f UTF-8 " + folder->File("de_DE.UTF-8") + " 2>/dev/null";
    built = std::system(build.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    if (!folder) GTEST_SKIP() << "the locale sources of the Debian package locales are missing";
    ASSERT_TRUE(built) << "localedef could not compile de_DE";
  }

  static inline TempDir* folder = nullptr;
  static inline bool built = false;
};

TEST_F(NumberLocale, DecimalSeparatorComesFromTheNumberLocale) {
  struct Case {
    const char* label;
    std::optional<std::string> lcAll;
    std::optional<std::string> lcNumeric;
    std::optional<std::string> lang;
    char separator;
  };
  const Case cases[] = {
      {"German numbers", std::nullopt, "de_DE.UTF-8", "C", ','},
      {"German by LANG alone", std::nullopt, std::nullopt, "de_DE.UTF-8", ','},
      {"LC_ALL goes first", "C", "de_DE.UTF-8", std::nullopt, '.'},
      {"C numbers", std::nullopt, "C", "de_DE.UTF-8", '.'},
      {"unknown locale", std::nullopt, "xx_XX.UTF-8", std::nullopt, '.'},
  };
  const ScopedEnv path("LOCPATH", folder->Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnv all("LC_ALL", c.lcAll), numeric("LC_NUMERIC", c.lcNumeric), lang("LANG", c.lang);
    EXPECT_EQ(SystemDecimalSeparator(), c.separator);
  }
}

TEST_F(NumberLocale, StartUpTakesTheSeparatorIntoTheFormatSettings) {
  const ScopedEnv path("LOCPATH", folder->Path());
  // LC_ALL is taken out of the way so that LC_NUMERIC decides, as in the first case above.
  const ScopedEnv all("LC_ALL", std::nullopt), numeric("LC_NUMERIC", "de_DE.UTF-8");
  const char saved = ProcessFormatSettings().DecimalSeparator;
  UseSystemDecimalSeparator();
  EXPECT_EQ(ProcessFormatSettings().DecimalSeparator, ',');
  EXPECT_EQ(RealToText(1.5), "1,5");
  // Restored by hand because the format settings belong to the whole process, and later tests
  // expect the point.
  ProcessFormatSettings().DecimalSeparator = saved;
}

}  // namespace
