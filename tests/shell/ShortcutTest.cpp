/*
 * Tests CreateShortcut, which writes a desktop launcher for a target program either into the
 * desktop folder named in user-dirs.dirs or into a folder under .local/share/applications. Each
 * test gets its own HOME, and the desktop there has a name other than Desktop, so a launcher can
 * only land there if user-dirs.dirs was read. Launchers are checked with desktop-file-validate and
 * read back by ReadEntry and ExecWords, which undo the string escapes and the Exec quoting, so the
 * tests compare the exact words the program would receive. DesktopDirFromUserDirs is also tested
 * on its own for how it parses that file.
 */
#include "shell/Shortcut.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>

#include "base/Exceptions.h"
#include "base/Process.h"
#include "shell/UserDirs.h"
#include "support/TempDir.h"

namespace {
using Words = std::vector<std::string>;

// Reads a launcher back as a desktop would: key=value lines of the [Desktop Entry] group
// with the string escapes undone.
std::map<std::string, std::string> ReadEntry(const std::string& text) {
  // Each line runs up to the next newline or to the end of the text; a last line without a newline
  // is still read, because with npos the substr takes the rest.
  std::map<std::string, std::string> keys;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    size_t equals = line.find('=');
    // Lines without '=' are skipped, such as the [Desktop Entry] header; every other line is
    // stored under the text before its first '='.
    if (equals == std::string::npos) continue;
    std::string value;
    for (size_t i = equals + 1; i < line.size(); ++i) {
      // A backslash at the very end of the line is kept as itself; any other backslash escapes the
      // character after it.
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      char next = line[++i];
      // \s, \n, \t and \r become a blank, a newline, a tab and a carriage return, and any other
      // escaped character stands for itself, so a\sb reads as "a b".
      value += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    // A repeated key keeps its last value.
    keys[line.substr(0, equals)] = value;
  }
  return keys;
}

// Splits an unescaped Exec value by its quoting rules and undoes "%%".
Words ExecWords(const std::string& exec) {
  Words words;
  size_t at = 0;
  while (at < exec.size()) {
    // Blanks only separate words, so a run of blanks produces no empty word.
    if (exec[at] == ' ') {
      ++at;
      continue;
    }
    std::string word;
    // Inside double quotes a backslash takes the next character literally, and the closing quote
    // is stepped over: "a \"b\"" gives the word a "b".
    if (exec[at] == '"') {
      for (++at; at < exec.size() && exec[at] != '"'; ++at) {
        if (exec[at] == '\\' && at + 1 < exec.size()) ++at;
        word += exec[at];
      }
      ++at;
    } else {
      while (at < exec.size() && exec[at] != ' ') word += exec[at++];
    }
    // Each '%%' becomes one '%', while a '%' before any other character is kept, so "%%u" gives
    // "%u" and "%f" stays "%f".
    std::string unpercented;
    for (size_t i = 0; i < word.size(); ++i) {
      unpercented += word[i];
      if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') ++i;
    }
    words.push_back(unpercented);
  }
  return words;
}

bool IsExecutable(const std::string& path) {
  struct stat info;
  // Only the owner's execute bit is checked, and a missing file counts as not executable.
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
}

// A home of its own for every test, with a desktop named by user-dirs.dirs.
class ShortcutTest : public testing::Test {
protected:
  void SetUp() override {
    // Unset variables are saved as nullopt so that TearDown unsets them again instead of setting
    // them to empty strings.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    setenv("HOME", home_.Path().c_str(), 1);
    // With these two unset, the config and data folders are expected under the new HOME, which is
    // where the tests look for user-dirs.dirs and .local/share/applications.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    mkdir(home_.File(".config").c_str(), 0755);
    // The desktop is named Bureau rather than Desktop, so a launcher found there proves that
    // user-dirs.dirs was read.
    mkdir(home_.File("Bureau").c_str(), 0755);
    home_.Write(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                          "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  // Desktop("") gives the folder itself with a trailing slash, used to list it or to name it in an
  // expected error.
  std::string Desktop(const std::string& file) const { return home_.File("Bureau/" + file); }
  std::string Menu(const std::string& file) const {
    return home_.File(".local/share/applications/" + file);
  }

  // Checks one launcher with the freedesktop validator and returns its keys.
  std::map<std::string, std::string> Launcher(const std::string& path) const {
    // A launcher passes only if the owner may execute it and the validator exits with 0; on
    // failure the launcher's text is printed.
    EXPECT_TRUE(IsExecutable(path)) << path;
    EXPECT_EQ(SpawnAndWait({"desktop-file-validate", path}), 0) << TempDir::Read(path);
    return ReadEntry(TempDir::Read(path));
  }

  TempDir home_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(ShortcutTest, LauncherRunsTheTargetWithItsArgumentsInItsFolder) {
  struct Case {
    const char* label;
    std::string target;
    std::string linkName;
    std::string arguments;  // Windows command-line form
    Words expectedArguments;
  };
  // Arguments are in Windows command-line form, so quotes group words and \" is a literal quote;
  // every other sign, including $, backquotes, backslashes, % and shell operators, must reach the
  // program unchanged.
  const Case cases[] = {
      {"plain", "/opt/tools/Brenvoll.exe", "Nightly", "/cfg/nightly.cfg", {"/cfg/nightly.cfg"}},
      {"blanks, quoted path", "/opt/my tools/Brenvoll.exe", "Nightly sales",
       "\"/my cfg/nightly sales.cfg\"", {"/my cfg/nightly sales.cfg"}},
      {"double quote", "/opt/tools/Brenvoll.exe", "Quote", "\"/cfg/say \\\"hi\\\".cfg\"",
       {"/cfg/say \"hi\".cfg"}},
      {"dollar and backquote", "/opt/$HOME/Brenvoll.exe", "Dollar", "/cfg/$USER`id`.cfg",
       {"/cfg/$USER`id`.cfg"}},
      {"backslash", "/opt/a\\b/Brenvoll.exe", "Back\\slash", "/cfg/a\\b.cfg", {"/cfg/a\\b.cfg"}},
      {"percent", "/opt/100%/Brenvoll.exe", "100% %f", "/cfg/%f%%u.cfg", {"/cfg/%f%%u.cfg"}},
      {"non-ASCII", "/opt/Bränvöll/Brenvoll.exe", "Compactage été",
       "\"/cfg/données été.cfg\"", {"/cfg/données été.cfg"}},
      {"several arguments and shell signs", "/opt/tools/Brenvoll.exe", "Several",
       "a;b \"c d\" |e >f", {"a;b", "c d", "|e", ">f"}},
      {"no arguments", "/opt/tools/Brenvoll.exe", "Bare", "", {}},
      {"leading blank in the name", "/opt/tools/Brenvoll.exe", " Lead", "x", {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CreateShortcut(c.target, c.linkName, c.arguments, true, false);
    auto keys = Launcher(Desktop(c.linkName + ".desktop"));
    EXPECT_EQ(keys["Type"], "Application") << "row: " << c.label;
    EXPECT_EQ(keys["Name"], c.linkName) << "row: " << c.label;
    // Exec must start with the target itself, followed by the parsed arguments.
    Words expected{c.target};
    expected.insert(expected.end(), c.expectedArguments.begin(), c.expectedArguments.end());
    EXPECT_EQ(ExecWords(keys["Exec"]), expected) << "row: " << c.label;
    // Path is the target's folder with its trailing slash, so a target of /opt/tools/p gives
    // /opt/tools/.
    EXPECT_EQ(keys["Path"], c.target.substr(0, c.target.rfind('/') + 1)) << "row: " << c.label;
  }
}

TEST_F(ShortcutTest, ChoosesTheFolderAndReplacesAnEarlierLauncher) {
  // The start menu wins over the desktop; its program folder is created.
  CreateShortcut("/opt/tools/Brenvoll.exe", "Nightly", "/cfg/a.cfg", true, true);
  // Here the menu folder carries the target's file name without its .exe extension.
  EXPECT_EQ(ExecWords(Launcher(Menu("Brenvoll/Nightly.desktop"))["Exec"]),
            (Words{"/opt/tools/Brenvoll.exe", "/cfg/a.cfg"}));
  // When the start menu is chosen, no launcher is written on the desktop.
  EXPECT_FALSE(IsExecutable(Desktop("Nightly.desktop")));

  CreateShortcut("/opt/tools/Brenvoll.exe", "Nightly", "/cfg/a.cfg", true, false);
  // The second call under the same name replaces the first, so only b.cfg is left in Exec.
  CreateShortcut("/opt/tools/Brenvoll.exe", "Nightly", "/cfg/b.cfg", true, false);
  EXPECT_EQ(ExecWords(Launcher(Desktop("Nightly.desktop"))["Exec"]),
            (Words{"/opt/tools/Brenvoll.exe", "/cfg/b.cfg"}));

  // Without user-dirs.dirs the desktop is ~/Desktop, made when missing.
  unlink(home_.File(".config/user-dirs.dirs").c_str());
  CreateShortcut("/opt/tools/Brenvoll.exe", "Nightly", "/cfg/a.cfg", true, false);
  EXPECT_TRUE(IsExecutable(home_.File("Desktop/Nightly.desktop")));
}

// A link name is the launcher's name, never a path: whatever it holds, the file lands in
// the desktop folder under a name that reads the same, and Name= keeps the text.
TEST_F(ShortcutTest, LinkNameStaysInsideTheDesktopFolder) {
  struct Case {
    std::string linkName;
    std::string fileName;  // in the desktop folder, without ".desktop"
    std::string name;      // the Name= value
  };
  // Each expected file name replaces every '/' with the bytes named slash, and a leading '.' of
  // the whole name with the bytes named dot, while Name= keeps the original text.
  const std::string slash = "\xE2\x88\x95", dot = "\xE2\x80\xA4";
  // An empty link name takes the target's file name without its extension, both for the file and
  // for Name=.
  const Case cases[] = {
      {"../.config/autostart/evil", dot + "." + slash + ".config" + slash + "autostart" + slash + "evil",
       "../.config/autostart/evil"},
      {"Sales/Marketing", "Sales" + slash + "Marketing", "Sales/Marketing"},
      {".", dot, "."},
      {"..", dot + ".", ".."},
      {".hidden", dot + "hidden", ".hidden"},
      {"v1.0 nightly", "v1.0 nightly", "v1.0 nightly"},
      {"", "Brenvoll", "Brenvoll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkName);
    CreateShortcut("/opt/tools/Brenvoll.exe", c.linkName, "/cfg/a.cfg", true, false);
    EXPECT_EQ(Launcher(Desktop(c.fileName + ".desktop"))["Name"], c.name);
  }
  // The traversal row must not have created any folder outside the desktop.
  EXPECT_FALSE(std::filesystem::exists(home_.File(".config/autostart")));
  size_t files = 0;
  // Every row gives a different file name, so the count equals the number of rows only when no row
  // made an extra file or subfolder here.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Desktop(""))) ++files;
  EXPECT_EQ(files, std::size(cases)) << "one launcher for each name, all in the desktop folder";
}

TEST_F(ShortcutTest, ALauncherThatCannotBeWrittenIsReported) {
  struct Case {
    const char* label;
    std::string desktopLine;  // XDG_DESKTOP_DIR's value
    std::string linkName;
    std::string path;  // named in the error
  };
  // A plain file sits where the desktop should be, so that folder can neither be used nor created.
  const std::string blocked = home_.Write("blocked", "a file where the desktop should be");
  // 300 characters plus .desktop is longer than the 255-byte limit on a file name in common Linux
  // file systems.
  const Case cases[] = {
      {"a name too long for a file", Desktop(""), std::string(300, 'n'),
       Desktop(std::string(300, 'n') + ".desktop")},
      {"a desktop that cannot be a folder", blocked, "Nightly", blocked + "/Nightly.desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row rewrites user-dirs.dirs to put the desktop where that row needs it.
    home_.Write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + c.desktopLine + "\"\n");
    try {
      CreateShortcut("/opt/tools/Brenvoll.exe", c.linkName, "x", true, false);
      // Reached only when nothing was thrown; an exception of another type escapes and fails the
      // test.
      ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
      // The message names the full path of the launcher that could not be created.
      EXPECT_EQ(e.Message(), "Cannot create file " + c.path);
    }
  }
}

TEST(DesktopDirFromUserDirs, ReadsTheDesktopLine) {
  struct Case {
    const char* label;
    const char* text;
    const char* expected;
  };
  // Anything refused gives "". A value is taken only when it is quoted and either absolute or
  // starting with $HOME/, and $HOME is replaced by the given home. A trailing slash is dropped,
  // backslash escapes are undone, blanks around the key and the '=' are allowed, and the last
  // matching line wins.
  const Case cases[] = {
      {"home relative", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
      {"absolute, trailing slash", "XDG_DESKTOP_DIR=\"/data/desk/\"", "/data/desk"},
      {"home itself", "XDG_DESKTOP_DIR=\"$HOME/\"", "/home/u"},
      {"escapes and blanks", "  XDG_DESKTOP_DIR = \"$HOME/My \\\"Desk\\\"\"", "/home/u/My \"Desk\""},
      {"last line wins", "XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n", "/home/u/b"},
      {"other folders ignored", "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n# XDG_DESKTOP_DIR=\"/x\"\n", ""},
      {"relative path refused", "XDG_DESKTOP_DIR=\"Desktop\"", ""},
      {"other variable refused", "XDG_DESKTOP_DIR=\"$HOMER/x\"", ""},
      {"unclosed quote", "XDG_DESKTOP_DIR=\"$HOME/x", ""},
      {"unquoted value", "XDG_DESKTOP_DIR=$HOME/x", ""},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // /home/u is the home that $HOME expands to in every row.
    EXPECT_EQ(DesktopDirFromUserDirs(c.text, "/home/u"), c.expected) << "row: " << c.label;
  }
}
}  // namespace
