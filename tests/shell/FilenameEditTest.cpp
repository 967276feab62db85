/*
 * Tests the filename field's Browse. It works out the file dialog's starting folder and file name
 * from the field's text, falling back to InitialDir. A picked path goes back into the field,
 * quoted when it holds a blank, without marking the field modified. Browse can be started from the
 * browse button and from Alt+Down. ScriptedDialogs records each file dialog request and answers it
 * with the queued choice, and a queued nullopt acts as a cancel.
 */
#include "shell/FilenameEdit.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "shell/TextBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {
TEST(FilenameEdit, BrowseStartsFromTheFieldsText) {
  TempDir dir;
  // Both "my tools" and "tools" exist so the rows can tell whether the whole text or only its
  // first word was taken as the path.
  ASSERT_EQ(mkdir(dir.File("my tools").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.File("tools").c_str(), 0755), 0);
  dir.Write("my tools/x y.exe", "");
  // The fallback folder expected whenever the text gives no usable folder; the trailing slash is
  // kept as given.
  const std::string last = "/last/folder/";
  struct Case {
    const char* label;
    std::string text;
    std::string initialDir;
    std::string fileName;
  };
  // "my tools/x.exe" is not a file, so the unquoted blank ends the path at "my" inside dir.Path().
  // An invalid name or a backslash in the name part gives the last folder and no name. A missing
  // folder keeps the name but still starts in the last folder.
  const Case cases[] = {
      {"an existing file with blanks, whole", dir.File("my tools/x y.exe"),
       dir.File("my tools/"), "x y.exe"},
      {"a command line: its first word", dir.File("tools/x.exe -y"), dir.File("tools/"), "x.exe"},
      {"an unquoted blank ends the first word", dir.File("my tools/x.exe"), dir.Path(), "my"},
      {"a quoted first word", "\"" + dir.File("my tools/a b.exe") + "\" -y",
       dir.File("my tools/"), "a b.exe"},
      {"a missing folder: the last folder", "/no/such/x.exe", last, "x.exe"},
      {"a folder only", dir.File("tools/"), dir.File("tools/"), ""},
      {"not a valid name", dir.File("<x>.exe"), last, ""},
      {"a backslash in the name part", dir.File("a\\b.exe"), last, ""},
      {"empty", "", last, ""},
      {"a Latin-1 name", "/no/such/caf\xE9.mdb", last, "caf\xE9.mdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TFilenameEdit edit;
    edit.InitialDir = last;
    edit.setText(BytesToQString(c.text));
    ScriptedDialogs dialogs;
    // Answering nullopt cancels the dialog, so Browse must return false and leave the text as it
    // was, which the last check of each row confirms.
    dialogs.NextFile(std::nullopt);
    EXPECT_FALSE(edit.Browse()) << "row: " << c.label;
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u) << "row: " << c.label;
    const FileDialogRequest& request = dialogs.fileDialogs[0];
    EXPECT_EQ(request.kind, FileDialogKind::Open);
    EXPECT_EQ(request.title, "Browse");
    EXPECT_EQ(request.filter, "All files (*.*)");
    // The dialog does not insist on an existing file, so a name that does not exist yet can still
    // be picked.
    EXPECT_FALSE(request.mustExist);
    EXPECT_EQ(request.initialDir, c.initialDir) << "row: " << c.label;
    EXPECT_EQ(request.fileName, c.fileName) << "row: " << c.label;
    EXPECT_EQ(QStringToBytes(edit.text()), c.text) << "row: " << c.label << ": cancel changed the text";
  }
}

TEST(FilenameEdit, PutsTheChosenPathInTheField) {
  struct Case {
    const char* label;
    std::string chosen;
    std::string text;
  };
  // A chosen path with a blank comes back wrapped in double quotes, one already quoted is not
  // quoted again, and bytes outside UTF-8 survive the trip through BytesToQString and
  // QStringToBytes.
  const Case cases[] = {
      {"a blank: quoted", "/opt/Office Suite/MSACCESS.EXE", "\"/opt/Office Suite/MSACCESS.EXE\""},
      {"no blank: as it is", "/opt/tools/compact.exe", "/opt/tools/compact.exe"},
      {"already quoted", "\"/opt/a b/x.exe\"", "\"/opt/a b/x.exe\""},
      {"a Latin-1 name keeps its bytes", "/opt/caf\xE9 bar/x.exe", "\"/opt/caf\xE9 bar/x.exe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TFilenameEdit edit;
    edit.setText("typed");
    // The field starts out modified, so the check below shows that a picked path clears the flag
    // rather than merely leaving it unset.
    edit.setModified(true);
    ScriptedDialogs dialogs;
    dialogs.NextFile(c.chosen);
    EXPECT_TRUE(edit.Browse()) << "row: " << c.label;
    EXPECT_EQ(QStringToBytes(edit.text()), c.text) << "row: " << c.label;
    // The window treats a picked path as the field's own text, not a change by the user.
    EXPECT_FALSE(edit.isModified()) << "row: " << c.label;
  }
}

TEST(FilenameEdit, ButtonAndAltDownOpenTheDialogAndTheNextStartsInTheLastFolder) {
  TFilenameEdit edit;
  // The field must be shown and exposed before the trigger, the key clicks and the focus check can
  // reach it.
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  ScriptedDialogs dialogs;
  dialogs.NextFile("/opt/tools/compact.exe");
  edit.BrowseButton()->trigger();
  EXPECT_EQ(edit.text(), "/opt/tools/compact.exe");
  // Focus returns to the field after the dialog closes.
  EXPECT_TRUE(edit.hasFocus());

  // With the text emptied, the start folder can no longer come from the field, so it must come
  // from the folder of the previous pick.
  edit.setText("");
  dialogs.NextFile(std::nullopt);
  QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
  ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
  EXPECT_EQ(dialogs.fileDialogs[1].initialDir, "/opt/tools/");
  EXPECT_EQ(edit.text(), "");

  // Other keys are typed as usual.
  QTest::keyClicks(&edit, "abc");
  EXPECT_EQ(edit.text(), "abc");
  // Ordinary typing opens no further dialog; only Alt+Down does.
  EXPECT_EQ(dialogs.fileDialogs.size(), 2u);
}
}  // namespace
