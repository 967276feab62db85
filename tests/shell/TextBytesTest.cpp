/*
 * Tests that BytesToQString and QStringToBytes carry any byte string into a QString and back
 * without loss, including bytes that are not valid UTF-8, while valid UTF-8 shows as its own
 * characters.
 */
#include "shell/TextBytes.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

struct RoundTrip {
  const char* what;
  std::string bytes;
};

class TextBytesRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(TextBytesRoundTrip, KeepsEveryByte) {
  EXPECT_EQ(QStringToBytes(BytesToQString(GetParam().bytes)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextBytesRoundTrip,
    testing::Values(RoundTrip{"ascii", "/data/b.mdb"},
                    RoundTrip{"utf8", "\xC3\x9C" "berpr\xC3\xBC" "fung.cfg \xE2\x82\xAC"},
                    RoundTrip{"latin1", "caf\xE9.mdb"},
                    RoundTrip{"cut sequence at end", "abc\xE2\x82"},
                    RoundTrip{"overlong slash", "a\xC0\xAF" "b"},
                    RoundTrip{"encoded surrogate", "\xED\xA0\x80"},
                    RoundTrip{"past U+10FFFF", "\xF4\x90\x80\x80"},
                    RoundTrip{"escape range as UTF-8", "\xEF\x9E\x80\xEF\x9F\xBF"},
                    RoundTrip{"emoji", "\xF0\x9F\x98\x80"},
                    RoundTrip{"nul and control", std::string("a\0b\x7f", 4)}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Test names may hold only letters, digits and underscores, so each other character of the
      // label becomes '_': "cut sequence at end" gives "cut_sequence_at_end".
      for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(TextBytes, ValidUtf8ShowsAsItsCharacters) {
  EXPECT_EQ(BytesToQString("\xE2\x82\xAC"), QString(QChar(0x20AC)));
  EXPECT_EQ(QStringToBytes(QString::fromUtf8("\xC3\x9C")), "\xC3\x9C");
}

TEST(TextBytes, AByteOutsideUtf8ShowsAsOneCharacter) {
  // Three ASCII letters plus one character for the single byte outside UTF-8 give a size of 4.
  EXPECT_EQ(BytesToQString("caf\xE9").size(), 4);
}

}  // namespace
