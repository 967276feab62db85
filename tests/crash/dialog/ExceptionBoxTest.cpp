// The crash dialog driven in process on the offscreen platform: keys, presses, the
// countdown, show, save and print.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "crash/dialog/BoxPushButton.h"
#include "crash/dialog/ExceptionBox.h"
#include "crash/flow/ReporterSettings.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace {

DialogRequest ProgramRequest() {
  DialogRequest r;
  r.title = "\tfbxcrashtest";
  r.text = "An error occurred in the application.";
  r.report = "date/time          : 2026-12-12, 20:00:00\r\nexception message  : boom\r\n";
  r.captions = {"mail exception report", "save exception report", "", "show exception report",
                "continue application", "restart application", "close application"};
  r.reportFile = "/nowhere/exceptionreport.txt";
  r.reportFileRelative = true;
  return r;
}

class ExceptionBoxTest : public testing::Test {
protected:
  std::unique_ptr<ExceptionBox> Open(const DialogRequest& request) {
    auto box = std::make_unique<ExceptionBox>(request);
    box->Open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    return box;
  }
  ScriptedDialogs dialogs_;
};

TEST_F(ExceptionBoxTest, OpensCollapsedWithThisProgramsButtons) {
  auto box = Open(ProgramRequest());
  EXPECT_EQ(box->windowTitle(), "\tfbxcrashtest");
  EXPECT_FALSE(box->Expanded());
  EXPECT_EQ(box->height(), box->Layout().collapsedHeight);
  EXPECT_TRUE(box->Layout().stacked);
  EXPECT_EQ(box->Button(BoxButton::Print), nullptr);
  for (BoxButton id : {BoxButton::Mail, BoxButton::Save, BoxButton::Show, BoxButton::Continue,
                       BoxButton::Restart, BoxButton::Close})
    ASSERT_NE(box->Button(id), nullptr) << Index(id);
  EXPECT_TRUE(box->Button(BoxButton::Continue)->isEnabled());
  EXPECT_FALSE(box->Details()->isVisible());
  EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Show grows the window to its expanded size, moves the right group with the edge,
// removes itself and puts the report on the clipboard when asked to.
TEST_F(ExceptionBoxTest, ShowExpands) {
  DialogRequest request = ProgramRequest();
  request.clipboardCopy = true;
  QGuiApplication::clipboard()->clear();
  auto box = Open(request);
  const int closeX = box->Button(BoxButton::Close)->x();
  const int gained = box->Layout().expandedWidth - box->width();
  box->Button(BoxButton::Show)->click();
  QApplication::processEvents();
  EXPECT_TRUE(box->Expanded());
  EXPECT_EQ(box->size(), QSize(box->Layout().expandedWidth, box->Layout().expandedHeight));
  EXPECT_EQ(box->Button(BoxButton::Close)->x(), closeX + gained);
  EXPECT_EQ(box->Button(BoxButton::Show), nullptr);
  EXPECT_TRUE(box->Details()->isVisible());
  EXPECT_EQ(box->Details()->toPlainText().toStdString(),
            "date/time          : 2026-12-12, 20:00:00\nexception message  : boom\n");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), request.report);
}

struct KeyCase {
  const char* name;
  bool canContinue;
  bool restartCondition;
  std::optional<HelperAnswer> escape;
  bool continueEnabled;
};

class ExceptionBoxKeyTest : public ExceptionBoxTest, public testing::WithParamInterface<KeyCase> {};

// Escape and the close item are close requests: continue when possible, else close; the countdown button's
// action when there is one.
TEST_P(ExceptionBoxKeyTest, EscapeActsAsTheCloseRequest) {
  DialogRequest request = ProgramRequest();
  request.canContinue = GetParam().canContinue;
  request.restartConditionMet = GetParam().restartCondition;
  auto box = Open(request);
  EXPECT_EQ(box->Button(BoxButton::Continue)->isEnabled(), GetParam().continueEnabled);
  QTest::keyClick(box.get(), Qt::Key_Escape);
  EXPECT_EQ(box->Answer(), GetParam().escape);
  // The window's close item (and Alt+F4) is the same request.
  auto closed = Open(request);
  closed->close();
  EXPECT_EQ(closed->Answer(), GetParam().escape);
}

const KeyCase kKeys[] = {
    {"Continuable", true, false, HelperAnswer::Continue, true},
    {"NotContinuable", false, false, HelperAnswer::Close, false},
    {"RestartCountsDown", true, true, HelperAnswer::Restart, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, ExceptionBoxKeyTest, testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExceptionBoxTest, CountdownButtonHasFocusAndPressesItself) {
  DialogRequest request = ProgramRequest();
  request.closeConditionMet = true;
  request.countdownSeconds = 3;  // long enough that a busy machine sees the bar half way
  auto box = Open(request);
  BoxPushButton* close = box->Button(BoxButton::Close);
  EXPECT_TRUE(close->isDefault());
  EXPECT_TRUE(close->hasFocus());
  QTest::qWait(500);
  EXPECT_GT(close->Bar(), 0);
  EXPECT_LT(close->Bar(), close->width());
  QSignalSpy decided(box.get(), &ExceptionBox::Decided);
  EXPECT_TRUE(decided.wait(10000));
  EXPECT_EQ(box->Answer(), HelperAnswer::Close);
}

TEST_F(ExceptionBoxTest, PressingAButtonStopsTheCountdown) {
  DialogRequest request = ProgramRequest();
  request.restartConditionMet = true;
  request.countdownSeconds = 2;
  auto box = Open(request);
  QTest::qWait(100);
  box->Button(BoxButton::Show)->click();
  EXPECT_EQ(box->Button(BoxButton::Restart)->Bar(), 0);
  QTest::qWait(2300);
  EXPECT_FALSE(box->Answer());
}

TEST_F(ExceptionBoxTest, TabMovesBetweenButtons) {
  auto box = Open(ProgramRequest());
  box->Button(BoxButton::Mail)->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), box->Button(BoxButton::Save));
  dialogs_.NextFile(std::nullopt);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(dialogs_.fileDialogs.size(), 1u);  // Space pressed save
}

// The mail button mails with the settings that came with the request, here through the
// desktop's mail client (a fake xdg-email on PATH): a mail handed to the client needs no
// word from us, a failure is told; the dialog stays either way.
TEST_F(ExceptionBoxTest, MailGoesWithTheRequestsSettings) {
  struct Case {
    int clientExit;
    std::vector<std::string> messages;
  };
  for (const Case& c : {Case{0, {}}, Case{3, {"Sorry, sending the mail didn't work."}}}) {
    TempDir bin;
    const std::string fake = bin.File("xdg-email");
    std::ofstream(fake) << "#!/bin/sh\necho \"$@\" > " << bin.File("args") << "\nexit "
                        << c.clientExit << "\n";
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    ScopedEnv path("PATH", bin.Path() + ":/usr/bin:/bin");
    ReporterSettings settings = ProgramReporterSettings();
    settings.MailRecipients = "ops@example.test";
    settings.MailViaMailto = false;
    DialogRequest request = ProgramRequest();
    request.settings = EncodeReporterSettings(settings);
    auto box = Open(request);
    dialogs_.messages.clear();
    if (!c.messages.empty()) dialogs_.NextButton(DialogButton::Ok);
    box->Button(BoxButton::Mail)->click();
    std::vector<std::string> shown;
    for (const auto& message : dialogs_.messages) shown.push_back(message.text);
    EXPECT_EQ(shown, c.messages) << c.clientExit;
    std::stringstream args;
    args << std::ifstream(bin.File("args")).rdbuf();
    EXPECT_NE(args.str().find("ops@example.test"), std::string::npos) << args.str();
    EXPECT_FALSE(box->Answer());
  }
}

// Saving twice through the save dialog appends two reports, each with an empty line after it.
TEST_F(ExceptionBoxTest, SavingTwiceAppends) {
  TempDir dir;
  DialogRequest request = ProgramRequest();
  request.reportFile = dir.File("exceptionreport.txt");
  auto box = Open(request);
  const std::string chosen = dir.File("sub/saved.txt");
  dialogs_.NextFile(chosen);
  dialogs_.NextFile(chosen);
  box->Button(BoxButton::Save)->click();
  box->Button(BoxButton::Save)->click();
  ASSERT_EQ(dialogs_.fileDialogs.size(), 2u);
  EXPECT_EQ(dialogs_.fileDialogs[0].title, "save exception report");
  EXPECT_EQ(dialogs_.fileDialogs[0].filter, "*.txt");
  EXPECT_EQ(dialogs_.fileDialogs[0].initialDir + "/", dir.Path());
  EXPECT_EQ(dialogs_.fileDialogs[0].fileName, "exceptionreport.txt");
  EXPECT_EQ(TempDir::Read(chosen), request.report + "\r\n\r\n" + request.report + "\r\n\r\n");
  EXPECT_NE(box->Button(BoxButton::Save), nullptr);
}

// An absolute report file needs no dialog; once saved there, the button goes. Past the
// size limit the oldest reports are cut off at a "date/time".
TEST_F(ExceptionBoxTest, AbsoluteFileSavesWithoutDialogAndKeepsTheLimit) {
  TempDir dir;
  DialogRequest request = ProgramRequest();
  request.reportFile = dir.File("exceptionreport.txt");
  request.reportFileRelative = false;
  const std::string old = "date/time : old\r\n" + std::string(50000, 'x') + "\r\n\r\n";
  dir.Write("exceptionreport.txt", old);
  auto box = Open(request);
  box->Button(BoxButton::Save)->click();
  QApplication::processEvents();
  EXPECT_TRUE(dialogs_.fileDialogs.empty());
  EXPECT_EQ(TempDir::Read(request.reportFile), request.report + "\r\n\r\n");
  EXPECT_EQ(box->Button(BoxButton::Save), nullptr);
}

// The print button prints the report; here to a PDF file whose text pdftotext reads back.
TEST_F(ExceptionBoxTest, PrintsEveryLineOfTheReport) {
  if (QProcess::execute("pdftotext", {"-v"}) < 0) GTEST_SKIP() << "pdftotext is not installed";
  TempDir dir;
  DialogRequest request = ProgramRequest();
  request.captions[Index(BoxButton::Print)] = "print exception report";
  for (int i = 0; i < 150; ++i)  // three pages
    request.report += "line " + std::to_string(i) + " of the report\r\n";
  request.report += std::string(300, 'w') + "\r\n";  // wrapped, not cut
  const std::string pdf = dir.File("report.pdf");
  auto box = Open(request);
  box->SetPrinterSetup([&](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  });
  box->Button(BoxButton::Print)->click();
  ASSERT_EQ(QProcess::execute("pdftotext", {"-layout", QString::fromStdString(pdf)}), 0);
  const std::string text = TempDir::Read(dir.File("report.txt"));
  EXPECT_NE(text.find("date/time"), std::string::npos);
  EXPECT_NE(text.find("exception message"), std::string::npos);
  for (int i : {0, 75, 149})
    EXPECT_NE(text.find("line " + std::to_string(i) + " of the report"), std::string::npos) << i;
  size_t ws = 0;
  for (char c : text) ws += c == 'w';
  EXPECT_EQ(ws, 300u);
  EXPECT_GE(std::count(text.begin(), text.end(), '\f'), 2);
}

TEST_F(ExceptionBoxTest, FreezeDialogClosesWhenTheMainThreadRecovers) {
  DialogRequest request = ProgramRequest();
  request.frozen = true;
  request.text = "The application seems to be frozen.";
  auto box = Open(request);
  box->Recovered();
  EXPECT_EQ(box->Answer(), HelperAnswer::Continue);
  EXPECT_FALSE(box->isVisible());
}

}  // namespace
