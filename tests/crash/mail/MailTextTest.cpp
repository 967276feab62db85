// The encoders, list rules and message texts of the report mail, and the stored password.
#include <gtest/gtest.h>

#include "crash/mail/MailText.h"
#include "crash/mail/SmtpMessage.h"
#include "crash/mail/StoredPassword.h"

namespace {
using namespace std::chrono;

sys_seconds At(int y, unsigned m, unsigned d, int h, int min, int s) {
  return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min) + seconds(s);
}

TEST(MailText, EscapeChars) {
  // Each character found in the set becomes the escape character followed by two upper-case hex
  // digits; "\xe9" gives %E9, so high bytes count as unsigned.
  EXPECT_EQ(EscapeChars("a b%c\n\xe9", " %\n\xe9", '%'), "a%20b%25c%0A%E9");
  EXPECT_EQ(EscapeChars("", "x", '%'), "");
}

TEST(MailText, Base64) {
  struct Case { std::string in, out; };
  for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{"foob", "Zm9vYg=="}, Case{std::string("\xff\xfe\x00", 3), "//4A"}}) {
    // One or two leftover input bytes are padded with "==" or "=", as "f" and "fo" show.
    EXPECT_EQ(Base64Encode(c.in), c.out) << c.in;
  }
}

TEST(MailText, ListRules) {
  struct Case { std::string list; char separator; std::string cleaned; };
  // With ',' as the separator, ';' also splits, blanks around items are cut and empty items are
  // dropped; blanks inside an item are kept.
  for (const Case& c : {Case{"a@x.test; b@y.test", ',', "a@x.test,b@y.test"},
                        Case{" ,;a@x.test ,, ; b@y.test;\t\r\n", ',', "a@x.test,b@y.test"},
                        Case{"Ops Team <ops@x.test>", ',', "Ops Team <ops@x.test>"},
                        Case{"  ", ',', ""},
                        Case{"/tmp/a b.txt | |/tmp/c.png|", '|', "/tmp/a b.txt|/tmp/c.png"},
                        Case{"/tmp/a;b", '|', "/tmp/a;b"}}) {
    EXPECT_EQ(CleanList(c.list, c.separator), c.cleaned) << c.list;
  }
  EXPECT_EQ(ListItems("a,b,c", ','), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(ListItems("", ',').empty());
}

TEST(MailText, AddressesInBrackets) {
  // A list without a '<' is put into one pair of angle brackets; a named address is left as it is.
  EXPECT_EQ(HeaderAddress("a@x.test,b@y.test"), "<a@x.test,b@y.test>");
  EXPECT_EQ(HeaderAddress("Ops <ops@x.test>"), "Ops <ops@x.test>");
  // For the SMTP commands only the bracketed part is kept, and a bare address gets brackets.
  EXPECT_EQ(CommandAddress("Ops <ops@x.test>"), "<ops@x.test>");
  EXPECT_EQ(CommandAddress("ops@x.test"), "<ops@x.test>");
}

TEST(MailText, DateAndMessageId) {
  EXPECT_EQ(MailDateText(At(2007, 3, 5, 14, 3, 9)), "5 Mar 2007 14:03:09 UT");
  // The day has no leading zero but the hour, minute and second are two digits each.
  EXPECT_EQ(MailDateText(At(1999, 12, 31, 0, 0, 0)), "31 Dec 1999 00:00:00 UT");
  // 1 January 1970 is 116444736000000000 hundred-nanosecond steps after 1601.
  EXPECT_EQ(NewMessageId(system_clock::time_point{}), "<019db1ded53e8000@Faultbox>");
  // One microsecond is ten hundred-nanosecond steps, so the last hex digit moves from 0 to a.
  EXPECT_EQ(NewMessageId(system_clock::time_point{} + microseconds(1)), "<019db1ded53e800a@Faultbox>");
}

TEST(MailText, SubjectEncoding) {
  EXPECT_EQ(EncodeSubject("Bug report"), "=?ISO-8859-1?Q?Bug=20report?=");
  // A blank becomes =20 rather than '_', and '=', '?', '_' and high bytes are encoded as well.
  EXPECT_EQ(EncodeSubject("a=b?\xe9_1"), "=?ISO-8859-1?Q?a=3Db=3F=E9=5F1?=");
}

TEST(SmtpMessage, BodyTransparency) {
  struct Case { std::string body, sent; };
  for (const Case& c : {Case{"plain\r\ntext", "plain\r\ntext"},
                        Case{".", ".."},
                        Case{"a\r\n.\r\n.\r\nb", "a\r\n..\r\n..\r\nb"},
                        Case{"..\r\n...\r\n.x", "...\r\n....\r\n..x"},
                        Case{"unix\nlines\n.end\n", "unix\r\nlines\r\n..end\r\n"},
                        Case{"mid.dot x.", "mid.dot x."}}) {
    // A dot that starts a line is doubled and a bare \n becomes \r\n; dots inside a line stay.
    EXPECT_EQ(TransparentBody(c.body), c.sent) << c.body;
  }
}

TEST(SmtpMessage, HeaderBlock) {
  // The recipients go through HeaderAddress and the Message-ID is taken from the same time as the
  // Date.
  EXPECT_EQ(MessageHeader("a@x.test,b@y.test", "Faultbox <a@x.test>", "=?ISO-8859-1?Q?S?=",
                          At(2007, 3, 5, 14, 3, 9)),
            "To: <a@x.test,b@y.test>\r\n"
            "From: Faultbox <a@x.test>\r\n"
            "Subject: =?ISO-8859-1?Q?S?=\r\n"
            "Date: 5 Mar 2007 14:03:09 UT\r\n"
            "Message-ID: <01c75f2f011b0c80@Faultbox>\r\n");
}

TEST(SmtpMessage, AttachmentPartTypesAndNames) {
  // The PNG type is found from an upper-case extension; the name is the file's last path part.
  EXPECT_NE(AttachmentPartHeader("/tmp/x/Shot.PNG").find("Content-Type: image/png; name=\"Shot.PNG\"\r\n"),
            std::string::npos);
  std::string text = AttachmentPartHeader("/tmp/x/report.txt");
  EXPECT_NE(text.find("Content-Type: application/octet-stream; name=\"report.txt\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("Content-Disposition: attachment; filename=\"report.txt\"\r\n\r\n"), std::string::npos);
}

TEST(StoredPassword, RoundTripsThroughTheStoredForm) {
  for (std::string plain : {std::string(""), std::string("p"), std::string("exactly8"),
                            std::string("s3cret with blanks\x01\x02"), std::string(75, 'z')}) {
    std::string stored = EncipherStoredPassword(plain, "smtp.example.test", "ops");
    // Even an empty password gives a stored form with some byte other than NUL.
    EXPECT_NE(stored.find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(DecipherStoredPassword(stored, "smtp.example.test", "ops"), plain);
    if (!plain.empty()) {
      // A wrong account or host gives other text, so both enter the key; this is checked only for
      // passwords that have text.
      EXPECT_NE(DecipherStoredPassword(stored, "smtp.example.test", "other"), plain);
      EXPECT_NE(DecipherStoredPassword(stored, "other.example.test", "ops"), plain);
    }
  }
  // A 90-character password comes back cut to 75 characters.
  EXPECT_EQ(DecipherStoredPassword(EncipherStoredPassword(std::string(90, 'q'), "s", "a"), "s", "a"),
            std::string(75, 'q'));
}

TEST(StoredPassword, TrailingPieceAndPaddingRules) {
  // Counter mode leaves a tail shorter than 8 bytes unchanged; a tail that reads as
  // padding is taken off after each pass.
  EXPECT_EQ(DecipherStoredPassword("abc", "s", "a"), "abc");
  // A last byte of 1 is read as one byte of padding and taken off; "\x02\x02" takes off two.
  EXPECT_EQ(DecipherStoredPassword("abc\x01", "s", "a"), "abc");
  EXPECT_EQ(DecipherStoredPassword("ab\x02\x02", "s", "a"), "ab");
}
}  // namespace
