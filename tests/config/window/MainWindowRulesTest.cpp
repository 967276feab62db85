// The main window's text rule for the dialogs' folder.
#include "config/fCfgMainRules.h"

#include <gtest/gtest.h>

namespace {

// The folder is the path cut before its last slash, except that a file in the root keeps the lone
// slash; an empty path or a name with no slash gives an empty folder.
TEST(MainWindowRules, DialogFolderKeepsOnlyTheRootsSlash) {
  struct Case {
    const char* label;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"bare name", "nightly.cfg", ""},
      {"in a folder", "/home/u/cfg/nightly.cfg", "/home/u/cfg"},
      {"in the root", "/nightly.cfg", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DialogFolder(c.path), c.expected);
  }
}

}  // namespace
