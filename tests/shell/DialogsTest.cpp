/*
 * Tests the dialog layer. After SetDialogs(nullptr), Dialogs() shows real Qt message boxes and
 * file dialogs, which WhenOpen reaches from a zero-delay timer once the modal loop is running. It
 * records what the window showed and presses a button, presses Escape or picks a file. The last
 * test installs ScriptedDialogs and checks the exact requests that the usual confirm and error
 * helpers build.
 */
#include "shell/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {
// Runs act on the modal window once it is open, and records what it showed.
template <typename Window>
void WhenOpen(std::function<void(Window&)> act) {
  // Queued before the blocking call, the timer fires inside the modal window's own event loop,
  // when the window is already the active modal widget.
  QTimer::singleShot(0, [act] {
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    if (!window) {
      ADD_FAILURE() << "no modal window opened";
      return;
    }
    act(*window);
  });
}

// Captions are compared exactly, including the & of a shortcut; returns null when no button
// matches.
QAbstractButton* ButtonCaptioned(QMessageBox& box, const QString& caption) {
  for (QAbstractButton* button : box.buttons())
    if (button->text() == caption) return button;
  return nullptr;
}

// Escape maps to No in a Yes/No box, to Cancel in a Yes/Cancel box, and to OK when OK is the only
// button.
TEST(QtDialogs, MessageBoxesShowTheCaptionsAndReturnThePressedButton) {
  using B = DialogButton;
  struct Case {
    const char* label;
    MessageRequest request;
    QString press;  // a caption, or empty for Escape
    QStringList captions;
    QString defaultCaption;
    DialogButton expected;
  };
  const Case cases[] = {
      {"Yes/No, Yes pressed", {"Confirm", "Go?", DialogIcon::Question, {B::Yes, B::No}, B::Yes},
       "&Yes", {"&Yes", "&No"}, "&Yes", B::Yes},
      {"Yes/No, Escape is No", {"Confirm", "Go?", DialogIcon::Question, {B::Yes, B::No}, B::Yes},
       "", {"&Yes", "&No"}, "&Yes", B::No},
      {"Yes/Cancel, Escape is Cancel",
       {"Confirm", "Close?", DialogIcon::Question, {B::Yes, B::Cancel}, B::Yes}, "",
       {"&Yes", "Cancel"}, "&Yes", B::Cancel},
      {"OK alone, Escape is OK", {"Error...", "Bad", DialogIcon::Error, {B::Ok}, B::Ok}, "",
       {"OK"}, "OK", B::Ok},
      {"No pressed", {"Confirm", "Go?", DialogIcon::Question, {B::Yes, B::No}, B::No}, "&No",
       {"&Yes", "&No"}, "&No", B::No},
  };
  SetDialogs(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QStringList captions;
    QString defaultCaption, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenOpen<QMessageBox>([&](QMessageBox& box) {
      for (QAbstractButton* button : box.buttons()) captions << button->text();
      // Records an empty caption when the box has no default button.
      defaultCaption = box.defaultButton() ? box.defaultButton()->text() : QString();
      title = box.windowTitle();
      text = box.text();
      icon = box.icon();
      // An empty press means Escape; a caption that matches no button rejects the box.
      if (c.press.isEmpty()) QTest::keyClick(&box, Qt::Key_Escape);
      else if (QAbstractButton* button = ButtonCaptioned(box, c.press)) button->click();
      else box.reject();
    });
    EXPECT_EQ(Dialogs().ShowMessage(c.request), c.expected) << "row: " << c.label;
    // Both lists are sorted, so the order in which the style lays out the buttons does not matter.
    captions.sort();
    QStringList expectedCaptions = c.captions;
    expectedCaptions.sort();
    EXPECT_EQ(captions, expectedCaptions) << "row: " << c.label;
    EXPECT_EQ(defaultCaption, c.defaultCaption) << "row: " << c.label;
    EXPECT_EQ(title.toStdString(), c.request.title) << "row: " << c.label;
    EXPECT_EQ(text.toStdString(), c.request.text) << "row: " << c.label;
    // Question maps to QMessageBox::Question; the only other icon in these rows, Error, must map
    // to Critical.
    EXPECT_EQ(icon, c.request.icon == DialogIcon::Question ? QMessageBox::Question
                                                           : QMessageBox::Critical)
        << "row: " << c.label;
  }
}

// The failure box of an address has a long caption over two words of text; a window
// manager would cut the caption if the box were only as wide as its text.
TEST(QtDialogs, BoxIsWideEnoughForItsCaption) {
  // The long text goes in the request's title field, and "Launch Error" is the text.
  SetDialogs(nullptr);
  const QString caption = "Could not start your Internet browser";
  int width = 0;
  WhenOpen<QMessageBox>([&](QMessageBox& box) {
    width = box.width();
    box.accept();
  });
  Dialogs().ShowMessage({caption.toStdString(), "Launch Error", DialogIcon::None,
                         {DialogButton::Ok}, DialogButton::Ok});
  // The title bar font is approximated by the bold MDI subwindow title font. The box must be at
  // least 64 pixels wider than the caption's advance.
  QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  titleFont.setBold(true);
  EXPECT_GE(width, QFontMetrics(titleFont).horizontalAdvance(caption) + 64)
      << "room for the caption, the window icon and the close button";
}

// The "*.*" filter must reach the dialog as "*", so a file without an extension, such as "wine",
// is offered and can be chosen. A rejected dialog returns nullopt.
TEST(QtDialogs, FileDialogOffersEveryFileAndReturnsTheChoice) {
  TempDir dir;
  std::string wine = dir.Write("wine", "");  // a program without an extension
  SetDialogs(nullptr);
  QStringList filters;
  WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
    filters = dialog.nameFilters();
    dialog.selectFile(QString::fromStdString(wine));
    static_cast<QDialog&>(dialog).accept();  // QFileDialog hides it
  });
  FileDialogRequest request;
  request.title = "Browse";
  request.filter = "All files (*.*)";
  request.initialDir = dir.Path();
  EXPECT_EQ(Dialogs().ChooseFile(request), wine);
  EXPECT_EQ(filters, QStringList{"All files (*)"});

  WhenOpen<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(Dialogs().ChooseFile(request), std::nullopt);
}

// A name that is not valid UTF-8 shows in the dialog with replacement characters; the
// choice still comes back as the name's own bytes. Where two names show alike, the shown
// path cannot tell them apart and comes back as shown.
TEST(QtDialogs, FileDialogReturnsTheBytesOfANameThatIsNotUtf8) {
  struct Case {
    const char* label;
    std::vector<std::string> names;  // made in the folder
    std::string chosen;              // its shown form is selected
    std::string expected;            // under the folder; empty: the shown path
  };
  const Case cases[] = {
      {"Latin-1 file", {"caf\xE9.mdb"}, "caf\xE9.mdb", "caf\xE9.mdb"},
      {"Latin-1 folder and file", {"d\xE9p\xF4t/", "d\xE9p\xF4t/caf\xE9.mdb"},
       "d\xE9p\xF4t/caf\xE9.mdb", "d\xE9p\xF4t/caf\xE9.mdb"},
      {"two names shown alike", {"caf\xE9.mdb", "caf\xE8.mdb"}, "caf\xE9.mdb", ""},
      {"UTF-8 name", {"caf\xC3\xA9.mdb"}, "caf\xC3\xA9.mdb", "caf\xC3\xA9.mdb"},
  };
  SetDialogs(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    for (const std::string& name : c.names) {
      // A trailing slash marks an entry to be made as a folder.
      if (name.back() == '/') std::filesystem::create_directory(dir.File(name));
      else dir.Write(name, "");
    }
    // decodeName gives the form the dialog shows, with replacement characters where the bytes are
    // not valid UTF-8.
    const QString shown = QFile::decodeName(QByteArray::fromStdString(dir.File(c.chosen)));
    WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
      dialog.selectFile(shown);
      static_cast<QDialog&>(dialog).accept();
    });
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.initialDir = dir.Path();
    // When two names show alike, the expected result is encodeName of the shown path, not the
    // bytes of either file.
    EXPECT_EQ(Dialogs().ChooseFile(request),
              c.expected.empty() ? QFile::encodeName(shown).toStdString() : dir.File(c.expected));
  }
}

// Each helper sends one request with a fixed title, its buttons, the first button as default, and
// an icon. ConfirmYesNo and ConfirmYesCancel return true only for Yes.
TEST(UsualBoxes, AskAndTellThroughTheSeam) {
  struct Case {
    const char* label;
    std::function<bool()> show;
    DialogButton answer;
    bool expected;
    std::vector<DialogButton> buttons;
    DialogIcon icon;
    const char* title;
  };
  using B = DialogButton;
  const Case cases[] = {
      {"Yes/No answered Yes", [] { return ConfirmYesNo("Delete?"); }, B::Yes, true,
       {B::Yes, B::No}, DialogIcon::Question, "Confirm"},
      {"Yes/No answered No", [] { return ConfirmYesNo("Delete?"); }, B::No, false,
       {B::Yes, B::No}, DialogIcon::Question, "Confirm"},
      {"Yes/Cancel answered Cancel", [] { return ConfirmYesCancel("Delete?"); }, B::Cancel, false,
       {B::Yes, B::Cancel}, DialogIcon::Question, "Confirm"},
      {"error box", [] { ShowErrorBox("Delete?"); return true; }, B::Ok, true, {B::Ok},
       DialogIcon::Error, "Error..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The ScriptedDialogs made here receives the helpers' requests, and NextButton queues the
    // answer it gives.
    ScriptedDialogs dialogs;
    dialogs.NextButton(c.answer);
    EXPECT_EQ(c.show(), c.expected) << "row: " << c.label;
    ASSERT_EQ(dialogs.messages.size(), 1u) << "row: " << c.label;
    const MessageRequest& box = dialogs.messages[0];
    EXPECT_EQ(box.title, c.title) << "row: " << c.label;
    EXPECT_EQ(box.text, "Delete?") << "row: " << c.label;
    EXPECT_EQ(box.buttons, c.buttons) << "row: " << c.label;
    // The default button is always the first button the helper lists.
    EXPECT_EQ(box.defaultButton, c.buttons[0]) << "row: " << c.label;
    EXPECT_EQ(box.icon, c.icon) << "row: " << c.label;
  }
}
}  // namespace
