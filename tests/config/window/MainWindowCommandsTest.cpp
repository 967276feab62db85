// The main window's list commands, drops, desktop launcher, help and web commands.
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <sys/stat.h>

#include "MainWindowFixture.h"

namespace {

// Drags files from the file manager onto the list and drops them there. The URLs carry
// each path's bytes percent-encoded, as file managers write them.
void DropOnList(TForm1& w, const std::vector<std::string>& paths) {
  QMimeData files;
  QList<QUrl> urls;
  for (const std::string& path : paths) {
    // toPercentEncoding keeps only / and unreserved characters, so a byte such as 0xE9 becomes %E9
    // and a blank %20; fromEncoded takes the text as already encoded, so the window gets the exact
    // bytes back.
    urls << QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
  }
  files.setUrls(urls);
  const QPoint at(20, 20);
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QWidget* viewport = w.lboxCompactFiles->viewport();
  // Item views take drag events on their viewport, and the enter event goes first as in a real
  // drag, so the view has accepted the drag before the drop arrives.
  QDragEnterEvent enter(at, actions, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDropEvent drop(at, actions, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
}

TEST_F(MainWindowFixture, DropsAppendInTheOrderDelivered) {
  TForm1& w = Create();
  // The line already in the list must stay first, because dropped files are appended after it.
  w.lboxCompactFiles->addItem("/db/first.mdb");
  const std::string one = work.Write("one.mdb", ""), two = work.Write("two.mdb", "");
  // two is dropped twice and both copies are expected, so drops keep duplicates.
  DropOnList(w, {two, one, two});
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"/db/first.mdb", two, one, two}));
  EXPECT_TRUE(errors.empty());
}

// Paths are bytes from the drop to the file and back; a path the list cannot hold is
// refused at the drop with a message naming it, and the others are still added.
TEST_F(MainWindowFixture, DroppedPathsKeepTheirBytesOrAreRefused) {
  TForm1& w = Create();
  // The byte 0xE9 followed by a dot is not valid UTF-8, so this path shows whether bytes survive
  // the list unchanged.
  const std::string latin1 = work.File("caf\xE9.mdb"), plain = work.File("plain.mdb");
  // The configuration stores the list joined with | (see the CompactFiles check below), so a path
  // holding | could not be read back as one entry; a path with a double quote is refused as well.
  const std::string quote = work.File("it\"s.mdb"), bar = work.File("a|b.mdb");
  // Answers the one error box that lists the refused paths.
  dialogs.NextButton(DialogButton::Ok);
  DropOnList(w, {latin1, quote, plain, bar});

  EXPECT_EQ(ListLines(), (std::vector<std::string>{latin1, plain}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Error...");
  // The refused paths appear each on its own line, in the order they were dropped.
  EXPECT_NE(dialogs.messages[0].text.find("\n" + quote + "\n" + bar), std::string::npos)
      << dialogs.messages[0].text;

  const std::string cfg = work.File("job.cfg");
  dialogs.NextFile(cfg);
  w.SaveConfigFIle1Click();
  // Each entry is followed by |, the last one too, and the line ends in CR LF.
  EXPECT_NE(TempDir::Read(cfg).find("CompactFiles=" + latin1 + "|" + plain + "|\r\n"),
            std::string::npos);
  // Clearing with New before reopening shows the list comes back from the file, not from what was
  // left in the window.
  w.NewConfigFile1Click();
  Open(cfg);
  EXPECT_EQ(ListLines(), (std::vector<std::string>{latin1, plain}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindowFixture, DeleteRemovesOnlyASelectedLine) {
  TForm1& w = Create();
  w.lboxCompactFiles->addItems({"/db/a.mdb", "/db/b.mdb"});
  // Nothing is selected yet, so Delete leaves both lines.
  w.DeleteFile1Click();
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"/db/a.mdb", "/db/b.mdb"}));
  // A current line the user deselected is no selection.
  w.lboxCompactFiles->setCurrentRow(0);
  w.lboxCompactFiles->clearSelection();
  w.DeleteFile1Click();
  EXPECT_EQ(ListLines(), (std::vector<std::string>{"/db/a.mdb", "/db/b.mdb"}));
  w.lboxCompactFiles->setCurrentRow(1);
  // The toolbar button deletes the selected line just as the menu command does, so only row 1
  // goes.
  w.BitBtn4->click();
  EXPECT_EQ(ListLines(), std::vector<std::string>{"/db/a.mdb"});
}

// The desktop is a folder of the test's own home.
class DesktopIconTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Values are saved as optionals so TearDown can tell unset from empty and restore either.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", home_.Path().c_str(), 1);
    // With XDG_CONFIG_HOME unset, the user-dirs file is read from $HOME/.config, where the next
    // lines write one that names $HOME/Desk as the desktop.
    unsetenv("XDG_CONFIG_HOME");
    mkdir(home_.File(".config").c_str(), 0755);
    mkdir(home_.File("Desk").c_str(), 0755);
    home_.Write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    MainWindowFixture::TearDown();
  }
  // The launcher's Exec line.
  std::string Exec(const std::string& linkName) const {
    const std::string text = TempDir::Read(home_.File("Desk/" + linkName + ".desktop"));
    const size_t start = text.find("\nExec=");
    if (start == std::string::npos) return "<no launcher>";
    // 6 is the length of \nExec=; the value runs to the next newline, or to the end of the text
    // when none follows, so "\nExec=a b\n" gives a b.
    return text.substr(start + 6, text.find('\n', start + 1) - start - 6);
  }

  TempDir home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DesktopIconTest, ArgumentsAreTheConfigurationQuotedWhenItHoldsABlank) {
  struct Case {
    const char* label;
    std::string folder;  // under the work folder
    std::string expectedExecTail;
  };
  const Case cases[] = {
      {"plain path", "configs/", " \"" + work.Path() + "configs/nightly.cfg\""},
      {"path with a blank: one word", "my configs/",
       " \"" + work.Path() + "my configs/nightly.cfg\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::create_directories(work.File(c.folder));
    const std::string cfg = work.File(c.folder + "nightly.cfg");
    TForm1& w = Create();
    w.edtDesc->setText("Nightly");
    dialogs.NextFile(cfg);
    w.SaveConfigFIle1Click();
    // The launcher runs the program in the application folder; the other path typed into the field
    // on the next line must not change it.
    const std::string target = "\"" + app.Path() + "Brenvoll.exe\"";
    w.fedtBrenvollPath->setText("/elsewhere/Brenvoll.exe");
    // Creating the launcher twice must give the same line and leave CurrentCfgPath on the saved
    // file, so the later Save still writes to cfg.
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      w.CreateDesktopIcon1Click();
      EXPECT_EQ(Exec("Nightly"), target + c.expectedExecTail);
      EXPECT_EQ(w.CurrentCfgPath, cfg);
    }
    w.edtDesc->setText("saved again");
    w.SaveConfigFIle1Click();
    EXPECT_TRUE(std::filesystem::is_regular_file(cfg)) << "Save went to another name";
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(DesktopIconTest, NeverSavedConfigurationGivesNoArguments) {
  TForm1& w = Create();
  // Config1 is the name the window gives a configuration that was never saved, and with no file
  // there is no argument after the program.
  w.CreateDesktopIcon1Click();
  EXPECT_EQ(Exec("Config1"), "\"" + app.Path() + "Brenvoll.exe\"")
      << "named as the window names the configuration";
}

// Without a description the launcher takes the configuration file's name; a launcher that
// cannot be written is reported.
TEST_F(DesktopIconTest, EmptyDescriptionAndUnwritableDesktop) {
  TForm1& w = Create();
  const std::string cfg = work.File("weekly.job.cfg");
  dialogs.NextFile(cfg);
  w.SaveConfigFIle1Click();
  w.CreateDesktopIcon1Click();
  // Without a description the launcher is named after the file with only its last extension
  // dropped: weekly.job.cfg gives weekly.job.
  EXPECT_EQ(Exec("weekly.job"), "\"" + app.Path() + "Brenvoll.exe\" \"" + cfg + "\"");
  EXPECT_TRUE(errors.empty());

  // The desktop folder now names a plain file, so the launcher cannot be created inside it; when
  // triggered through its action, the failure reaches errors together with the path it tried.
  home_.Write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + home_.File("file") + "\"\n");
  home_.Write("file", "not a folder");
  w.CreateDesktopIcon1->trigger();
  EXPECT_EQ(errors, std::vector<std::string>{"Cannot create file " + home_.File("file") +
                                             "/weekly.job.desktop"});
}

TEST_F(MainWindowFixture, HelpRequestsAndWindows) {
  struct Case {
    const char* label;
    // A pointer to a member function, called on the window as (w.*c.command)().
    void (TForm1::*command)();
    std::vector<std::string> requests;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"Contents", &TForm1::Contents1Click, {"contents"}, {}},
      {"Keyword Search", &TForm1::KeywordSearch1Click, {"search \"\""}, {}},
      {"Scheduling", &TForm1::Scheduling1Click, {}, {"scheduler"}},
      {"About", &TForm1::About1Click, {}, {"about"}},
  };
  TForm1& w = Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Cleared for each case so that it sees only what its own command produced.
    help.requests.clear();
    shown.clear();
    (w.*c.command)();
    EXPECT_EQ(help.requests, c.requests);
    EXPECT_EQ(shown, c.shown);
  }
}

// Puts a PATH without any opener in place, so every address fails to open.
class NoOpenerTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // PATH now holds only an empty folder, so no program that opens addresses can be found;
    // TearDown puts the old value back.
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", emptyBin_.Path().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    MainWindowFixture::TearDown();
  }
  TempDir emptyBin_;
  std::string savedPath_;
};

TEST_F(NoOpenerTest, HomePageFailingOpensHelpTopic160) {
  TForm1& w = Create();
  dialogs.NextButton(DialogButton::Ok);  // the launch error box
  w.QuorridgeHomePage1Click();
  // When the home page cannot be opened, help topic 160 is requested; the web page command that
  // follows fails the same way but requests no help.
  EXPECT_EQ(help.requests, std::vector<std::string>{"topic 160"});
  help.requests.clear();
  dialogs.NextButton(DialogButton::Ok);
  w.BrenvollWebPage1Click();
  EXPECT_TRUE(help.requests.empty());
}

TEST_F(NoOpenerTest, FeedbackAsksFirst) {
  TForm1& w = Create();
  // Answering No must stop the command, so the question is the only message and no launch error
  // follows it.
  dialogs.NextButton(DialogButton::No);
  w.EmailFeedback1Click();
  ASSERT_EQ(dialogs.messages.size(), 1u) << "opened after No";
  EXPECT_EQ(dialogs.messages[0].text,
            "Have you checked the help file and Quorridge web site first before requesting "
            "technical support?");
  EXPECT_EQ(dialogs.messages[0].buttons,
            (std::vector<DialogButton>{DialogButton::Yes, DialogButton::No}));
}

TEST_F(MainWindowFixture, FieldsFollowTheirTabOrderAndEchoHashes) {
  TForm1& w = Create();
  const std::vector<QWidget*> order = {w.fedtAccess, w.edtDesc,  w.lboxCompactFiles,
                                       w.chkRepair,  w.fedtWrkgrp, w.medtLogin,
                                       w.medtPwd,    w.chkEncrypt, w.fedtDB,
                                       w.fedtBrenvollPath};
  // Walks the focus chain from each field, passing over widgets that take no focus such as the
  // toolbar buttons, and expects the next field in order.
  for (size_t index = 1; index < order.size(); ++index) {
    QWidget* next = order[index - 1]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[index]) << "after " << order[index - 1]->objectName().toStdString();
  }
  for (QLineEdit* field : {w.medtLogin, w.medtPwd}) {
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The password character comes from the style hint, so the style has to report # for both
    // fields.
    EXPECT_EQ(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field),
              '#');
  }
}

TEST_F(MainWindowFixture, ToolbarButtonsHavePicturesAndStayOutOfTheTabOrder) {
  TForm1& w = Create();
  for (QToolButton* button : {w.BitBtn1, w.BitBtn2, w.BitBtn3, w.BitBtn4, w.BitBtn5, w.BitBtn6}) {
    SCOPED_TRACE(button->objectName().toStdString());
    // A 24 by 24 pixmap is drawn from the icon, and a null one means the button has no picture.
    EXPECT_FALSE(button->icon().pixmap(24, 24).isNull()) << "no theme icon and no fallback";
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  }
}

}  // namespace
