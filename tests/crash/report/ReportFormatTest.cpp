/*
 * Checks the text helpers of the crash report header with table-driven cases: durations in their
 * two largest units, byte counts in the largest unit up to GB cut to hundredths with a chosen
 * decimal separator, padded label/value lines and dollar-prefixed hexadecimal. Each parameterised
 * test passes one case to its helper and compares the whole string, so the blank after each
 * duration unit and the absence of rounding are part of what is fixed.
 */
#include <gtest/gtest.h>

#include "crash/report/ReportFormat.h"

namespace {

struct DurationCase {
  int64_t seconds;
  const char* text;
};

class FormatDurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(FormatDurationTest, TwoLargestUnitsEachFollowedByABlank) {
  EXPECT_EQ(FormatDuration(GetParam().seconds), GetParam().text);
}

// Zero seconds gives an empty string. A second unit of zero is left out rather than replaced by
// the next smaller unit: 2 days 59 minutes shows only "2 days ".
INSTANTIATE_TEST_SUITE_P(Cases, FormatDurationTest, testing::Values(
    DurationCase{0, ""},
    DurationCase{1, "1 second "},
    DurationCase{59, "59 seconds "},
    DurationCase{60, "1 minute "},
    DurationCase{61, "1 minute 1 second "},
    DurationCase{3599, "59 minutes 59 seconds "},
    DurationCase{3600, "1 hour "},
    DurationCase{3725, "1 hour 2 minutes "},    // the seconds are below the two units
    DurationCase{86399, "23 hours 59 minutes "},
    DurationCase{86400 + 3600 + 1, "1 day 1 hour "},
    DurationCase{2 * 86400 + 59 * 60, "2 days "}));

struct SizeCase {
  uint64_t bytes;
  char separator;
  const char* text;
};

class FormatSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(FormatSizeTest, HundredthsCutWithTheSeparatorBeforeTheLastTwoDigits) {
  EXPECT_EQ(FormatSize(GetParam().bytes, GetParam().separator), GetParam().text);
}

// Each unit step is cut before the next. 13249974108 bytes become 12939427 KB, then 12636 MB, and
// 12636*100/1024 = 1233 hundredths gives "12,33 GB", not 12,34. Sizes above GB stay in GB, so 5 <<
// 40 bytes shows as 5120.00.
INSTANTIATE_TEST_SUITE_P(Cases, FormatSizeTest, testing::Values(
    SizeCase{0, ',', "0 Bytes"},
    SizeCase{1023, ',', "1023 Bytes"},
    SizeCase{1024, ',', "1,00 KB"},
    SizeCase{1536, ',', "1,50 KB"},
    SizeCase{1536, '.', "1.50 KB"},
    SizeCase{1034, ',', "1,00 KB"},              // 100.97 hundredths: cut, not rounded
    SizeCase{1048575, ',', "1023,99 KB"},
    SizeCase{1048576, ',', "1,00 MB"},
    SizeCase{1048576, '.', "1.00 MB"},
    SizeCase{5 * 1048576 + 1023, ',', "5,00 MB"}, // the bytes below a KB are dropped first
    SizeCase{1073741824, ',', "1,00 GB"},
    SizeCase{13249974108ull, ',', "12,33 GB"},
    SizeCase{5ull << 40, '.', "5120.00 GB"}));

// A label of 20 characters is longer than the padding width, so it is kept whole and the colon
// follows it directly.
TEST(HeaderLineTest, LabelPaddedTo18ThenColonBlankValueAndLineBreak) {
  EXPECT_EQ(HeaderLine("date/time", "x"), "date/time         : x\r\n");
  EXPECT_EQ(HeaderLine("exception message", ""), "exception message : \r\n");
  EXPECT_EQ(HeaderLine("a label of twenty ch", "v"), "a label of twenty ch: v\r\n");
}

TEST(DollarHexTest, LowerCaseWithoutLeadingZeros) {
  EXPECT_EQ(DollarHex(0x1a4), "$1a4");
  EXPECT_EQ(DollarHex(0), "$0");
  // All 64 bits set shows 16 digits, so the full unsigned 64-bit range is accepted.
  EXPECT_EQ(DollarHex(0xffffffffffffffffull), "$ffffffffffffffff");
}

}  // namespace
