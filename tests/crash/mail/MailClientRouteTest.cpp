// The routes through the user's mail program: the xdg-email command, the mailto address
// and the desktop entry's command, with fake xdg-email, xdg-mime and mail program on PATH.
#include <gtest/gtest.h>


#include "FakeMailPrograms.h"
#include "crash/mail/MailClientRoute.h"
#include "crash/mail/MailText.h"

namespace {
// Text before '<' is the display name, trailing blank included; without brackets both parts are
// the whole item; text after '>' is dropped, and a missing '>' still takes the rest.
TEST(MailAddress, SplitIntoDisplayNameAndAddress) {
  struct Case { const char* item; const char* name; const char* address; };
  for (const Case& c : {Case{"ops@x.test", "ops@x.test", "ops@x.test"},
                        Case{"Ops Team <ops@x.test>", "Ops Team ", "ops@x.test"},
                        Case{"<ops@x.test> trailing", "", "ops@x.test"},
                        Case{"Ops <ops@x.test", "Ops ", "ops@x.test"}}) {
    MailAddressParts parts = SplitMailAddress(c.item);
    EXPECT_EQ(parts.displayName, c.name) << c.item;
    EXPECT_EQ(parts.address, c.address) << c.item;
  }
}

TEST(MailtoAddress, EscapesTheSetAndLeavesAmpersands) {
  // The recipient list is only trimmed and its ';' turned into ',', angle brackets kept, while
  // subject and body escape blanks, '#', CR, LF, '%', '"', '<', '+', '>' and '?' but leave '&' as
  // it is.
  EXPECT_EQ(MailtoAddress(" a@x.test; Ops <b@y.test>", "Bug report #1", "x & y\r\n100% \"ok\" <a+b>?"),
            "mailto:a@x.test,Ops <b@y.test>?subject=Bug%20report%20%231"
            "&body=x%20&%20y%0D%0A100%25%20%22ok%22%20%3Ca%2Bb%3E%3F");
}

// The prefix is 30 characters. With fill 32735 the text before the blanks is 32765 long, and each
// blank adds three characters ("%20"), so the cut lands at 32765; the other fills give 32764 and
// 32766, never ending inside an escape.
TEST(MailtoAddress, CutNeverSplitsAnEscape) {
  std::string prefix = "mailto:a@x.test?subject=&body=";
  for (size_t fill : {32766 - prefix.size() - 1, 32766 - prefix.size() - 2, 32766 - prefix.size() - 3}) {
    std::string address = MailtoAddress("a@x.test", "", std::string(fill, 'x') + std::string(10, ' '));
    EXPECT_LE(address.size(), 32766u);
    EXPECT_GE(address.size(), 32764u);
    EXPECT_EQ(address.find('%', address.size() - 2), std::string::npos) << fill;
  }
}

// U stands for the URL: %u and %U put it in as one argument, an Exec without a field code gets it
// appended, %f %i %c %k are dropped and %% becomes %; an unclosed quote or a blank line gives no
// command.
TEST(DesktopExec, CommandsForAUrl) {
  struct Case { const char* exec; std::optional<Args> command; };
  for (const Case& c : {
           Case{"thunderbird -compose %u", Args{"thunderbird", "-compose", "U"}},
           Case{"mailer %U --new", Args{"mailer", "U", "--new"}},
           Case{"mailer", Args{"mailer", "U"}},
           Case{"mailer %f %i %c %k", Args{"mailer", "U"}},
           Case{"\"/opt/My Mail/mail\" --url=%u 100%%", Args{"/opt/My Mail/mail", "--url=U", "100%"}},
           Case{R"("/opt/a \"q\" \\ b" %u)", Args{"/opt/a \"q\" \\ b", "U"}},
           // \s is a blank at the level of the file: it separates arguments like one
           Case{R"(/opt/with\sblank %u)", Args{"/opt/with", "blank", "U"}},
           Case{"\"unclosed %u", std::nullopt},
           Case{"   ", std::nullopt}}) {
    EXPECT_EQ(DesktopExecCommand(c.exec, "U"), c.command) << c.exec;
  }
}

TEST(MailClientCommand, SubjectBodyAttachmentsThenAddresses) {
  // Subject and body keep CR LF; the '|'-separated attachments are trimmed of surrounding blanks
  // but keep inner ones; addresses come last without display names.
  EXPECT_EQ(MailClientCommand("Ops <ops@x.test>; b@y.test", "S", "B\r\nody", "/tmp/a.txt| |/tmp/b c.png"),
            (Args{"xdg-email", "--subject", "S", "--body", "B\r\nody", "--attach", "/tmp/a.txt",
                  "--attach", "/tmp/b c.png", "ops@x.test", "b@y.test"}));
}

// Exit status 0 counts as Delivered and any other as NotDelivered; silent mode never runs the
// client. The args file is removed on each pass so Ran reflects that pass alone.
TEST_F(FakePrograms, MailClientOutcomeFromTheExitStatus) {
  struct Case { const char* what; int exit; bool silent; MailResult result; bool runs; };
  for (const Case& c : {Case{"handed over", 0, false, MailResult::Delivered, true},
                        Case{"no mail client", 3, false, MailResult::NotDelivered, true},
                        Case{"failed", 4, false, MailResult::NotDelivered, true},
                        Case{"silent", 0, true, MailResult::NotDelivered, false}}) {
    std::remove(dir_.File("xdg-email.args").c_str());
    Fake("xdg-email", c.exit);
    EXPECT_EQ(SendMailClientMail("ops@x.test", "S", "B", c.silent, ""), c.result) << c.what;
    EXPECT_EQ(Ran("xdg-email"), c.runs) << c.what;
  }
  std::remove(dir_.File("bin/xdg-email").c_str());
  EXPECT_EQ(SendMailClientMail("ops@x.test", "S", "B", false, ""), MailResult::NotDelivered);
}

TEST_F(FakePrograms, MailtoStartsTheDefaultHandlerWithTheAddress) {
  // The script's printf turns the two characters backslash-n into a newline, as the real query's
  // answer would end.
  Fake("xdg-mime", 0, "fake-mail.desktop\\n");
  std::string program = Fake("mailprogram", 0);
  // The Exec of the [Desktop Action New] group must be ignored; only the main entry's Exec is
  // used.
  dir_.Write("share/applications/fake-mail.desktop",
             "[Desktop Entry]\nType=Application\nName=Fake\n"
             "Exec=" + program + " --compose %u\n[Desktop Action New]\nExec=wrong\n");
  ASSERT_TRUE(SendMailtoMail("ops@x.test", "Bug report", "a & b"));
  EXPECT_EQ(ArgsOf("xdg-mime"), (Args{"query", "default", "x-scheme-handler/mailto"}));
  // The mail program may start after SendMailtoMail returns, so the test polls for its args file.
  ASSERT_TRUE(AwaitRun("mailprogram"));
  EXPECT_EQ(ArgsOf("mailprogram"),
            (Args{"--compose", "mailto:ops@x.test?subject=Bug%20report&body=a%20&%20b"}));
}

TEST_F(FakePrograms, MailtoFailsWithoutAHandler) {
  struct Case { const char* what; int exit; const char* answer; };
  // An empty answer, a failing query, and an entry the desktop folders do not hold (XDG_DATA_DIRS
  // points to a missing folder) each make the mailto route fail.
  for (const Case& c : {Case{"no default", 0, ""}, Case{"query fails", 1, "x.desktop\\n"},
                        Case{"entry missing", 0, "absent.desktop\\n"}}) {
    Fake("xdg-mime", c.exit, c.answer);
    EXPECT_FALSE(SendMailtoMail("ops@x.test", "S", "B")) << c.what;
  }
}
}  // namespace
