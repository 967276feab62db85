/*
 * Checks the parsers that turn Linux system texts into report facts. Each is fed literal text
 * instead of reading the system: os-release, cpuinfo, meminfo, smaps, the NUL-separated command
 * line, a status file's caught-signal mask, a thread's stat line, shared object file names and the
 * locale variables. The cases fix edge behaviour: missing keys give empty or nullopt results,
 * malformed or overflowing numbers are rejected, and unterminated input is taken as far as it
 * goes.
 */
#include <gtest/gtest.h>

#include "crash/report/SystemTexts.h"

namespace {

using namespace std::string_view_literals;

struct OsReleaseCase {
  std::string_view text;
  const char* name;
};

class OsReleaseTest : public testing::TestWithParam<OsReleaseCase> {};

TEST_P(OsReleaseTest, PrettyName) { EXPECT_EQ(OsReleasePrettyName(GetParam().text), GetParam().name); }

// The key must start a line, so "XPRETTY_NAME" is not taken. Double, single and missing quotes are
// all accepted, and backslash escapes are removed. An unterminated quote yields the rest of the
// text, and a lone quote yields an empty name.
INSTANTIATE_TEST_SUITE_P(Cases, OsReleaseTest, testing::Values(
    OsReleaseCase{"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
                  "Debian GNU/Linux 12 (bookworm)"},
    OsReleaseCase{"PRETTY_NAME='Single quoted'", "Single quoted"},
    OsReleaseCase{"PRETTY_NAME=Bare", "Bare"},
    OsReleaseCase{"PRETTY_NAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
    OsReleaseCase{"PRETTY_NAME=\"unterminated", "unterminated"},
    OsReleaseCase{"PRETTY_NAME=\"", ""},
    OsReleaseCase{"XPRETTY_NAME=no\nNAME=x", ""}));

struct CpuCase {
  std::string_view text;
  const char* name;
  int count;
};

class CpuInfoTest : public testing::TestWithParam<CpuCase> {};

TEST_P(CpuInfoTest, NameAndCount) {
  const TProcessorFacts facts = ParseCpuInfo(GetParam().text);
  EXPECT_EQ(facts.name, GetParam().name);
  EXPECT_EQ(facts.count, GetParam().count);
}

// Builds count cpuinfo-style blocks, each with its processor number and model name X, separated by
// blank lines.
std::string Processors(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "processor\t: " + std::to_string(i) + "\nmodel name\t: X\n\n";
  return text;
}
// CpuCase holds its text as a string_view, so the twenty-processor text must live at namespace
// scope for as long as the cases that point into it.
const std::string kTwenty = Processors(20);

// The name is the first model name, trimmed of blanks, tabs and '\r'. Twenty processors are
// counted as 16. In the third case three processor entries appear, one of them without a model
// name, and the expected count is 1. Without any model name after a processor, the name is empty
// and the count is 0.
INSTANTIATE_TEST_SUITE_P(Cases, CpuInfoTest, testing::Values(
    CpuCase{"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t:   Intel(R) Xeon(R) CPU @ 2.20GHz \t\r\n"
            "\nprocessor\t: 1\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n",
            "Intel(R) Xeon(R) CPU @ 2.20GHz", 2},
    CpuCase{kTwenty, "X", 16},
    CpuCase{"processor : 0\nmodel name : A\nprocessor : 1\nprocessor : 2\nmodel name : A\n", "A", 1},
    CpuCase{"processor : 0\nBogoMIPS : 50\n", "", 0},
    CpuCase{"model name : before any processor\n", "", 0},
    CpuCase{"", "", 0}));

// Values are read in kB and multiplied by 1024, so 8000 kB gives 8192000. The key must match
// whole, so "Mem" finds nothing. A non-numeric value gives nullopt, as does 99999999999999999999,
// which exceeds the 64-bit range.
TEST(MemInfoTest, KeyInBytes) {
  const auto meminfo = "MemTotal:       16318480 kB\nMemFree:  100 kB\nMemAvailable:   8000 kB\n"sv;
  EXPECT_EQ(MemInfoBytes(meminfo, "MemAvailable"), 8000u * 1024);
  EXPECT_EQ(MemInfoBytes(meminfo, "MemFree"), 100u * 1024);
  EXPECT_EQ(MemInfoBytes(meminfo, "Mem"), std::nullopt);
  EXPECT_EQ(MemInfoBytes("MemAvailable: lots kB", "MemAvailable"), std::nullopt);
  EXPECT_EQ(MemInfoBytes("MemAvailable: 99999999999999999999 kB", "MemAvailable"), std::nullopt);
}

// Only Private_Clean and Private_Dirty lines are summed; Rss is not. The program's three mappings
// and the vdso are left out, while the heap, the mapped font file and the anonymous mapping count:
// 16 + 1000 + 64 + 256 kB.
TEST(SmapsTest, PrivateMemoryOutsideModuleImages) {
  const auto smaps =
      "55d0c0000000-55d0c0001000 r--p 00000000 08:01 100  /usr/bin/prog\n"
      "Private_Clean:         4 kB\nPrivate_Dirty:         0 kB\n"
      "55d0c0001000-55d0c0003000 r-xp 00001000 08:01 100  /usr/bin/prog\n"
      "Private_Clean:         8 kB\n"
      "55d0c0003000-55d0c0004000 rw-p 00003000 08:01 100  /usr/bin/prog\n"
      "Private_Dirty:         4 kB\n"
      "55d0c1000000-55d0c1100000 rw-p 00000000 00:00 0    [heap]\n"
      "Rss:                1024 kB\nPrivate_Clean:        16 kB\nPrivate_Dirty:      1000 kB\n"
      "7f0000000000-7f0000010000 r--p 00000000 08:01 200  /usr/share/fonts/a font.ttf\n"
      "Private_Clean:        64 kB\n"
      "7f0000100000-7f0000200000 rw-p 00000000 00:00 0 \n"
      "Private_Dirty:       256 kB\nVmFlags: rd wr mr mw me ac\n"
      "7ffd00000000-7ffd00002000 r-xp 00000000 00:00 0    [vdso]\n"
      "Private_Clean:         8 kB\n"sv;
  EXPECT_EQ(PrivateNonImageBytes(smaps), (16u + 1000 + 64 + 256) * 1024);
  EXPECT_EQ(PrivateNonImageBytes("Private_Dirty: 4 kB\n"), 0u);  // belongs to no mapping
}

TEST(CommandLineTest, ZeroSeparatedArgumentsAndTheirJoinedForm) {
  // The final NUL only ends the last argument, so the doubled NUL yields exactly one empty
  // argument. When joined, that empty argument becomes "" and the one with a blank is quoted.
  const auto arguments = CommandLineArguments("/usr/bin/prog\0-x\0two words\0\0"sv);
  EXPECT_EQ(arguments, (std::vector<std::string>{"/usr/bin/prog", "-x", "two words", ""}));
  EXPECT_EQ(JoinCommandLine(arguments), "/usr/bin/prog -x \"two words\" \"\"");
  EXPECT_EQ(CommandLineArguments("no terminator"), (std::vector<std::string>{"no terminator"}));
  EXPECT_TRUE(CommandLineArguments("").empty());
}

// Signal n is bit n-1 of the hexadecimal SigCgt mask. 0x201 sets bits 0 and 9, for signals 1 and
// 10, and 0x400000000 sets bit 34, for signal 35. Signals 0 and 65 lie outside the mask. Bad hex
// digits, or a missing SigCgt line, give false even when SigBlk is all ones.
TEST(SignalCaughtTest, BitOfTheSignalInTheCaughtMask) {
  const auto status = "Name:\tprog\nSigBlk:\tffffffffffffffff\nSigCgt:\t0000000400000201\n"sv;
  EXPECT_TRUE(SignalCaught(status, 1));
  EXPECT_TRUE(SignalCaught(status, 10));
  EXPECT_TRUE(SignalCaught(status, 35));
  EXPECT_FALSE(SignalCaught(status, 2));
  EXPECT_FALSE(SignalCaught(status, 36));
  EXPECT_FALSE(SignalCaught(status, 65));
  EXPECT_FALSE(SignalCaught(status, 0));
  EXPECT_FALSE(SignalCaught("SigCgt:\tzz\n", 1));
  EXPECT_FALSE(SignalCaught("SigBlk:\t1\n", 1));
}

// The letter is read after the last ')', because the thread name itself may contain ')'. With no
// ')' at all, or nothing after ") ", the result is 0.
TEST(ThreadStatTest, StateFollowsTheLastBracket) {
  EXPECT_EQ(ThreadStateLetter("1234 (prog) S 1 1234"), 'S');
  EXPECT_EQ(ThreadStateLetter("1234 (a) b) T 1 1234"), 'T');
  EXPECT_EQ(ThreadStateLetter("1234 (prog"), 0);
  EXPECT_EQ(ThreadStateLetter("1234 (prog) "), 0);
}

// Only digits and dots after the last ".so." count. An empty remainder, one ending in a dot, or
// one holding other characters gives "".
TEST(SharedObjectVersionTest, DigitsAfterTheLastSo) {
  EXPECT_EQ(SharedObjectVersion("libQt6Core.so.6.4.2"), "6.4.2");
  EXPECT_EQ(SharedObjectVersion("libc.so.6"), "6");
  EXPECT_EQ(SharedObjectVersion("libz.so"), "");
  EXPECT_EQ(SharedObjectVersion("libx.so."), "");
  EXPECT_EQ(SharedObjectVersion("libx.so.1-beta"), "");
  EXPECT_EQ(SharedObjectVersion("BrenvollAdmin"), "");
}

// Null and empty arguments are both skipped. The first set one decides, and "C", "POSIX" and
// "C.UTF-8" give "" without falling through to later arguments. "Ca_ES" merely starts with C and
// is kept.
TEST(MessagesLocaleTest, FirstSetVariableWinsAndTheNeutralLocaleIsNone) {
  EXPECT_EQ(MessagesLocaleName("de_DE.UTF-8", "fr_FR", "en_US"), "de_DE.UTF-8");
  EXPECT_EQ(MessagesLocaleName("", "fr_FR.UTF-8", "en_US"), "fr_FR.UTF-8");
  EXPECT_EQ(MessagesLocaleName(nullptr, nullptr, "en_GB.UTF-8"), "en_GB.UTF-8");
  EXPECT_EQ(MessagesLocaleName("C", "fr_FR", "en_US"), "");
  EXPECT_EQ(MessagesLocaleName(nullptr, "POSIX", nullptr), "");
  EXPECT_EQ(MessagesLocaleName("C.UTF-8", nullptr, "de_DE"), "");
  EXPECT_EQ(MessagesLocaleName("Ca_ES", nullptr, nullptr), "Ca_ES");
  EXPECT_EQ(MessagesLocaleName(nullptr, nullptr, nullptr), "");
}

}  // namespace
