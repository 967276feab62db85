// The progress scale: each stage fills its own stretch of 0..1000, and the callback hears
// every change once.
#include <gtest/gtest.h>

#include "crash/stack/Progress.h"

namespace {

struct ProgressCase {
  int from, to;
  size_t done, total;
  int perMille;
};

class ProgressScale : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressScale, MapsTheStageOntoTheWhole) {
  const ProgressCase& c = GetParam();
  TProgress progress(nullptr);
  progress.Stage(c.from, c.to);
  progress.Move(c.done, c.total);
  EXPECT_EQ(progress.PerMille(), c.perMille);
}

INSTANTIATE_TEST_SUITE_P(Stages, ProgressScale,
                         testing::Values(ProgressCase{0, 25, 0, 100, 0}, ProgressCase{0, 25, 100, 100, 25},
                                         ProgressCase{25, 650, 1, 2, 337}, ProgressCase{650, 1000, 3, 3, 1000},
                                         ProgressCase{650, 1000, 5, 3, 1000},  // beyond the end stays at the end
                                         ProgressCase{25, 650, 0, 0, 650}));   // nothing to do: done

TEST(Progress, ReportsOnlyChanges) {
  std::vector<int> heard;
  TProgress progress([&](int perMille, bool) { heard.push_back(perMille); });
  progress.Stage(25, 650);
  for (size_t i = 0; i <= 1000; ++i) progress.Move(i, 1000);
  EXPECT_EQ(heard.size(), 626u);  // 25 to 650, each once
  EXPECT_FALSE(progress.BarShown());  // fast work never shows the bar
}

}  // namespace
