// The due examples of the help page on schedule codes hold: each row of its table of
// examples (class "due") runs from the day it names on, and not the day before.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "grid/CellTable.h"
#include "profile/IsoDate.h"
#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleFakes.h"
#include "schedule/ScheduleRun.h"
#include "support/TempDir.h"

namespace {

struct Example {
  std::string code;
  std::string dueFrom;  // a date, "at once" or "never: an error box"
};

std::vector<Example> HelpExamples() {
  const std::string page = TempDir::Read(BRENVOLL_HELP_DIR "schedule-codes.html");
  static const std::regex row(
      R"(<tr class="due"><td><code>([^<]*)</code></td><td>[^<]*</td><td>([^<]*)</td></tr>)");
  std::vector<Example> examples;
  for (auto match = std::sregex_iterator(page.begin(), page.end(), row); match != std::sregex_iterator(); ++match)
    examples.push_back({(*match)[1], (*match)[2]});
  return examples;
}

// Whether the entry runs (not forced) when today is `today`.
bool RunsOn(const std::string& code, TDate today) {
  CellTable table(4, 2, 1, 1);
  table.SetCell(CodeColumn, 1, code);
  FakeClock clock;
  clock.today = today;
  RecordingLauncher launcher;
  const ScheduleRunContext context{[] { return std::string("/opt/brenvoll/Brenvoll.exe"); }, launcher, clock, [] {}};
  return RunEntryIfDue(table, 1, false, context) == RunOutcome::Ran;
}

TEST(HelpDueExamples, HoldForTheDueRule) {
  const std::vector<Example> examples = HelpExamples();
  ASSERT_FALSE(examples.empty()) << "the help page lost its table of examples";
  for (const Example& example : examples) {
    SCOPED_TRACE(example.code + " due from " + example.dueFrom);
    if (example.dueFrom == "at once") {
      EXPECT_TRUE(RunsOn(example.code, Day(1900, 1, 1)));
    } else if (example.dueFrom == "never: an error box") {
      EXPECT_THROW(RunsOn(example.code, Day(2100, 1, 1)), EConvertError);
    } else {
      const TDate due = IsoTextToDate(example.dueFrom);
      EXPECT_TRUE(RunsOn(example.code, due));
      EXPECT_FALSE(RunsOn(example.code, std::chrono::sys_days(due) - std::chrono::days(1)));
    }
  }
}

}  // namespace
