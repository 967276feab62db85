/*
 * Gathers the header facts of the running test process and compares them with what uname and
 * getpid report, plus bounds that any live result must meet for times, memory and disks.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "crash/report/HeaderSources.h"

namespace {

TEST(HeaderSourcesTest, FactsOfThisProcessAndMachine) {
  const TStartupFacts startup = CaptureStartupFacts(SystemMilliseconds());
  const THeaderFacts facts = GatherHeaderFacts(startup);
  struct utsname system;
  ASSERT_EQ(uname(&system), 0);
  // The operating system text must end with " build " followed by the kernel release, and the
  // first free-disk entry must be the root mount.
  EXPECT_TRUE(facts.operatingSystem.ends_with(std::string(" build ") + system.release)) << facts.operatingSystem;
  EXPECT_EQ(facts.computerName, system.nodename);
  EXPECT_EQ(facts.processId, uint64_t(getpid()));
  EXPECT_EQ(facts.executableName, "ReportTest");
  ASSERT_TRUE(facts.executableTime.has_value());
  EXPECT_GE(facts.executableTime->year, 2020);
  EXPECT_TRUE(facts.commandLine.front().ends_with("ReportTest"));
  EXPECT_GT(facts.systemUpSeconds.value_or(0), 0);
  EXPECT_GE(facts.programUpMilliseconds.value_or(-1), 0);
  ASSERT_TRUE(facts.totalMemoryBytes && facts.freeMemoryBytes);
  EXPECT_LE(*facts.freeMemoryBytes, *facts.totalMemoryBytes);
  ASSERT_FALSE(facts.freeDisks.empty());
  EXPECT_EQ(facts.freeDisks.front().mountPoint, "/");
  // The heap of a running test is well above a page, and far below the mapped libraries.
  EXPECT_GT(facts.allocatedBytes.value_or(0), 4096u);
  EXPECT_GE(startup.processorCount, 0);
}

}  // namespace
