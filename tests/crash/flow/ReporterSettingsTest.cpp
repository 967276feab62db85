// Overriding single settings by name, as the crash-test program's --set does.
#include <gtest/gtest.h>

#include <string>

#include "crash/flow/ReporterSettings.h"

namespace {

struct Override {
  const char* field;
  const char* value;
  bool accepted;
};

class SetReporterFieldTest : public testing::TestWithParam<Override> {};

TEST_P(SetReporterFieldTest, AcceptsOnlyKnownFieldsAndWellFormedValues) {
  const Override& c = GetParam();
  ReporterSettings settings = ProgramReporterSettings();
  // A copy taken before the call, so that a rejected override can be shown to leave the settings
  // untouched.
  const ReporterSettings before = settings;
  // The return value says whether both the field name and its value were accepted.
  EXPECT_EQ(SetReporterField(settings, c.field, c.value), c.accepted);
  if (!c.accepted) {
    // Nothing changed: compare a field of each kind.
    EXPECT_EQ(settings.ShowExceptionBox, before.ShowExceptionBox);
    EXPECT_EQ(settings.CloseCondition, before.CloseCondition);
    EXPECT_EQ(settings.ReportFileName, before.ReportFileName);
  }
}

// Booleans accept only "0" and "1". Integers accept a sign but reject trailing characters and
// empty text. Text fields accept anything, even empty text. Field names must match in letter case.
INSTANTIATE_TEST_SUITE_P(Overrides, SetReporterFieldTest, testing::Values(
    Override{"ShowExceptionBox", "0", true},
    Override{"ShowExceptionBox", "1", true},
    Override{"ShowExceptionBox", "true", false},
    Override{"ShowExceptionBox", "", false},
    Override{"CloseCondition", "30", true},
    Override{"CloseCondition", "-1", true},
    Override{"CloseCondition", "3x", false},
    Override{"CloseCondition", "", false},
    Override{"ReportFileName", "/tmp/x/report.txt", true},
    Override{"ReportFileName", "", true},
    Override{"showexceptionbox", "0", false},
    Override{"NoSuchField", "1", false}));

TEST(ReporterSettings, OverridesLandInTheirFields) {
  ReporterSettings settings = ProgramReporterSettings();
  // One field of each kind (two booleans, an integer and a text) shows that each value lands in
  // the field it names.
  ASSERT_TRUE(SetReporterField(settings, "SaveWithoutAsking", "1"));
  ASSERT_TRUE(SetReporterField(settings, "ShowExceptionBox", "0"));
  ASSERT_TRUE(SetReporterField(settings, "CloseCondition", "30"));
  ASSERT_TRUE(SetReporterField(settings, "ReportFileName", "/tmp/x/report.txt"));
  EXPECT_TRUE(settings.SaveWithoutAsking);
  EXPECT_FALSE(settings.ShowExceptionBox);
  EXPECT_EQ(settings.CloseCondition, 30);
  EXPECT_EQ(settings.ReportFileName, "/tmp/x/report.txt");
}

TEST(ReporterSettings, TextsAreCutAtTheirCapacity) {
  ReporterSettings settings = ProgramReporterSettings();
  // Over-long text is still accepted but is truncated: forty characters are stored as thirty.
  ASSERT_TRUE(SetReporterField(settings, "CaptionMail", std::string(40, 'm')));
  EXPECT_EQ(settings.CaptionMail, std::string(30, 'm'));
}

}  // namespace
