/*
 * Checks how TExceptionFacts, a class lineage and a message, become the class and message texts of
 * a report, and how ReportedMessage ends a message. Facts come either from real exception objects
 * through FactsOfException and FactsOfOtherObject, or are built directly with Facts.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "base/Exceptions.h"
#include "crash/report/ExceptionText.h"

namespace {

BRENVOLL_DECLARE_EXCEPTION(FbxException, Exception);

// The lineage runs from the thrown class out to its base, and the class text is its first entry.
TEST(ExceptionFactsTest, SystemExceptionCarriesItsLineageAndMessage) {
  const TExceptionFacts facts = FactsOfException(EFOpenError("Cannot open file x"));
  EXPECT_EQ(facts.lineage, (std::vector<std::string>{"EFOpenError", "EStreamError", "Exception"}));
  EXPECT_EQ(ExceptionClassText(facts), "EFOpenError");
  EXPECT_EQ(ExceptionMessageText(facts), "Cannot open file x");
}

struct MessageCase {
  const char* name;
  TExceptionFacts facts;
  const char* classText;
  const char* messageText;
};

class ExceptionTextTest : public testing::TestWithParam<MessageCase> {};

TEST_P(ExceptionTextTest, ClassAndMessage) {
  EXPECT_EQ(ExceptionClassText(GetParam().facts), GetParam().classText);
  EXPECT_EQ(ExceptionMessageText(GetParam().facts), GetParam().messageText);
}

// Sets the first field to true; the default-constructed facts of the NoObject case give Unknown
// for both texts.
TExceptionFacts Facts(std::vector<std::string> lineage, std::string message) {
  return TExceptionFacts{true, std::move(lineage), std::move(message)};
}

// The message is used only where the lineage ends in Exception or std::exception, in any letter
// case; otherwise the class name stands in for the message, as in the TObject and foreign cases.
// Control characters are dropped, and an empty result or an empty class name becomes Unknown.
INSTANTIATE_TEST_SUITE_P(Cases, ExceptionTextTest, testing::Values(
    MessageCase{"Own", Facts({"EConvertError", "Exception"}, "bad"), "EConvertError", "bad"},
    MessageCase{"Reporter", FactsOfException(FbxException("runtime error")), "FbxException",
                "runtime error"},
    // A fault keeps its text in the object itself (it is made in a signal handler).
    MessageCase{"Fault",
                FactsOfException(EAccessViolation(SIGSEGV, SEGV_MAPERR, 0, "Access violation at address 1")),
                "EAccessViolation", "Access violation at address 1"},
    MessageCase{"LineageCase", Facts({"EX", "exception"}, "m"), "EX", "m"},
    MessageCase{"Foreign", FactsOfOtherObject("std::runtime_error"), "std::runtime_error",
                "std::runtime_error"},
    MessageCase{"Standard", Facts({"std::runtime_error", "std::exception"}, "library failure"),
                "std::runtime_error", "library failure"},
    MessageCase{"ForeignIgnoresMessage", Facts({"TObject"}, "not shown"), "TObject", "TObject"},
    MessageCase{"ControlCharacters", Facts({"Exception"}, "line\r\none\ttab\x1f"), "Exception",
                "lineonetab"},
    MessageCase{"EmptyMessage", Facts({"Exception"}, ""), "Exception", "Unknown"},
    MessageCase{"OnlyControlCharacters", Facts({"Exception"}, "\n\n"), "Exception", "Unknown"},
    MessageCase{"NoObject", TExceptionFacts{}, "Unknown", "Unknown"},
    MessageCase{"EmptyClassName", Facts({""}, ""), "Unknown", "Unknown"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

struct ReportedCase {
  const char* message;
  const char* reported;
};

class ReportedMessageTest : public testing::TestWithParam<ReportedCase> {};

// The cases fix the output exactly: "Oops" gains a dot, "Oops!!!" becomes "Oops!.", "Done." gains
// a second dot, and "..." becomes "..".
TEST_P(ReportedMessageTest, TrailingRunShrinksToItsFirstCharacterThenADot) {
  EXPECT_EQ(ReportedMessage(GetParam().message), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportedMessageTest, testing::Values(
    ReportedCase{"Oops", "Oops."},
    ReportedCase{"Oops!!!", "Oops!."},
    ReportedCase{"Done.", "Done.."},
    ReportedCase{"What?!.!", "What?!."},
    ReportedCase{"a.b", "a.b."},
    ReportedCase{"...", ".."}));

}  // namespace
