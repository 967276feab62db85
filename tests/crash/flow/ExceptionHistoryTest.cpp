// The automatic close and restart conditions: the tenth exception within n seconds.
#include <gtest/gtest.h>

#include "crash/flow/ExceptionHistory.h"

namespace {

// Every time in these cases is a count of seconds before or after this fixed moment.
constexpr std::int64_t Now = 1'000'000;

// Ten exceptions, the oldest `oldestAge` seconds ago, the rest one second apart.
ExceptionTimes Ten(std::int64_t oldestAge) {
  ExceptionTimes history{};
  // Entries are stored newest first: for Ten(30), index 9 holds Now - 30, the oldest, and index 0
  // holds Now - 21.
  for (size_t i = 0; i < history.size(); ++i) history[i] = Now - oldestAge + static_cast<std::int64_t>(9 - i);
  return history;
}

struct ConditionCase {
  const char* name;
  int n;
  ExceptionTimes history;
  bool result;
};

class CheckConditionTest : public testing::TestWithParam<ConditionCase> {};

TEST_P(CheckConditionTest, TenthWithinNSeconds) {
  EXPECT_EQ(CheckCondition(GetParam().n, GetParam().history, Now), GetParam().result);
}

ExceptionTimes Nine() {
  ExceptionTimes history = Ten(9);
  // Time 0 lies a million seconds before Now, so the tenth entry falls outside any 30-second
  // window.
  history[9] = 0;
  return history;
}

ExceptionTimes OneInTheFuture() {
  ExceptionTimes history = Ten(20);
  // The newest entry lies 100 s after Now, while the tenth still lies 20 s before it, inside the
  // 30-second window.
  history[0] = Now + 100;
  return history;
}

// Zero never triggers, and one triggers even with an empty history. A negative n acts as an
// unbounded window, so entries 100000 s old still count.
INSTANTIATE_TEST_SUITE_P(Conditions, CheckConditionTest, testing::Values(
    ConditionCase{"ZeroNever", 0, Ten(5), false},
    ConditionCase{"OneAlways", 1, ExceptionTimes{}, true},
    ConditionCase{"TenWithin30", 30, Ten(30), true},
    ConditionCase{"TenButOldestTooOld", 30, Ten(31), false},
    ConditionCase{"NineAreNotEnough", 30, Nine(), false},
    ConditionCase{"LaterThanNowCountsAsWithin", 30, OneInTheFuture(), true},
    ConditionCase{"NegativeIsVeryLarge", -1, Ten(100000), true}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

TEST(ExceptionHistory, NewestFirstOldestDropped) {
  ExceptionTimes history{};
  // Eleven pushes with times 1 to 11 overflow the ten slots, so the first time is dropped and
  // index 9 ends at 2.
  for (std::int64_t t = 1; t <= 11; ++t) PushException(history, t);
  EXPECT_EQ(history[0], 11);
  EXPECT_EQ(history[9], 2);
}

}  // namespace
