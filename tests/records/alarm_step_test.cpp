// The one alarm rule under both alarm checks.
#include "records/alarm_step.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vtx {
namespace {

// InAlarm and Value go into the rule. Above, Rise and Fall are the answers expected for this one
// reading, and After is the alarm state to carry to the next.
struct StepCase {
  const char* Name;
  bool InAlarm;
  Level Value;
  bool Above, Rise, Fall, After;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case name in a failure
// instead of raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

class AlarmSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(AlarmSteps, FollowTheRule) {
  const StepCase& c = GetParam();
  // The limit is the same float literal as in the two AtTheLevel cases, so they test exact
  // equality, which counts as above.
  const AlarmChange got = AlarmStep(c.InAlarm, c.Value, 0.05f);
  EXPECT_EQ(got.Above, c.Above);
  EXPECT_EQ(got.Rise, c.Rise);
  EXPECT_EQ(got.Fall, c.Fall);
  EXPECT_EQ(got.InAlarm, c.After);
}

// Rise and Fall mark only a change of state: 0.06 while in alarm gives neither, 0.04 gives Fall
// and clears the state. SensorSaturated and DataNotReceived are not above, yet they leave the
// state as it was.
INSTANTIATE_TEST_SUITE_P(
    Levels, AlarmSteps,
    ::testing::Values(StepCase{"BelowStaysQuiet", false, Level(0.03f), false, false, false, false},
                      StepCase{"AtTheLevelRises", false, Level(0.05f), true, true, false, true},
                      StepCase{"AboveWhileInAlarmOnlyKeepsIt", true, Level(0.06f), true, false, false, true},
                      StepCase{"AtTheLevelWhileInAlarmKeepsIt", true, Level(0.05f), true, false, false, true},
                      StepCase{"BelowWhileInAlarmFalls", true, Level(0.04f), false, false, true, false},
                      StepCase{"HighLimitCountsAsAbove", false, Status::HighLimit, true, true, false, true},
                      StepCase{"SaturatedNeitherRises", false, Status::SensorSaturated, false, false, false, false},
                      StepCase{"NorEndsAnAlarm", true, Status::DataNotReceived, false, false, false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
