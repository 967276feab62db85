#include "base/NumberLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/FormatSettings.h"
#include "support/TempDir.h"

namespace {

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
  const char* name_;
  std::optional<std::string> old_;
};

// A German number locale compiled into a folder of the test's own (the machine need not
// have it installed): its decimal separator is the comma.
class NumberLocale : public testing::Test {
protected:
  static void SetUpTestSuite() {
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
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    char separator;
  };
  const Case cases[] = {
      {"German numbers", nullptr, "de_DE.UTF-8", "C", ','},
      {"German by LANG alone", nullptr, nullptr, "de_DE.UTF-8", ','},
      {"LC_ALL goes first", "C", "de_DE.UTF-8", nullptr, '.'},
      {"C numbers", nullptr, "C", "de_DE.UTF-8", '.'},
      {"unknown locale", nullptr, "xx_XX.UTF-8", nullptr, '.'},
  };
  const ScopedEnv path("LOCPATH", folder->Path().c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnv all("LC_ALL", c.lcAll), numeric("LC_NUMERIC", c.lcNumeric), lang("LANG", c.lang);
    EXPECT_EQ(SystemDecimalSeparator(), c.separator);
  }
}

TEST_F(NumberLocale, StartUpTakesTheSeparatorIntoTheFormatSettings) {
  const ScopedEnv path("LOCPATH", folder->Path().c_str());
  const ScopedEnv all("LC_ALL", nullptr), numeric("LC_NUMERIC", "de_DE.UTF-8");
  const char saved = ProcessFormatSettings().DecimalSeparator;
  UseSystemDecimalSeparator();
  EXPECT_EQ(ProcessFormatSettings().DecimalSeparator, ',');
  EXPECT_EQ(RealToText(1.5), "1,5");
  ProcessFormatSettings().DecimalSeparator = saved;
}

}  // namespace
