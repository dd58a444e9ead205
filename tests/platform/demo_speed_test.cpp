#include "platform/clock/demo_speed.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/clock/linux_waiter.h"

namespace vtx {
namespace {

struct SpeedCase {
  const char* Setting;  // nullptr: unset
  double Factor;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << (c.Setting ? c.Setting : "(unset)"); }

class DemoSpeedSetting : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(DemoSpeedSetting, GivesTheFactorOrTheRealClock) {
  EXPECT_EQ(DemoSpeedFrom(GetParam().Setting), GetParam().Factor);
}

const char* const kNames[] = {"Unset",      "Empty", "Sixty",    "AFraction",       "TheMost",
                              "TooMany",    "Zero",  "BelowOne", "Negative",        "TrailingText",
                              "NotANumber", "NaN",   "TheLeast", "JustOverTheMost", "Infinity"};
std::string CaseName(const ::testing::TestParamInfo<SpeedCase>& info) { return kNames[info.index]; }

INSTANTIATE_TEST_SUITE_P(Settings, DemoSpeedSetting,
                         ::testing::Values(SpeedCase{nullptr, 1}, SpeedCase{"", 1}, SpeedCase{"60", 60},
                                           SpeedCase{"2.5", 2.5}, SpeedCase{"3600", 3600}, SpeedCase{"3601", 1},
                                           SpeedCase{"0", 1}, SpeedCase{"0.5", 1}, SpeedCase{"-60", 1},
                                           SpeedCase{"60x", 1}, SpeedCase{"fast", 1}, SpeedCase{"nan", 1},
                                           SpeedCase{"1", 1}, SpeedCase{"3600.5", 1}, SpeedCase{"inf", 1}),
                         CaseName);

// The real side of a demonstration wait, scripted: the real clock, and a
// waiter that sleeps out what it is asked (a little late, as a real wake-up
// is) unless input comes first.
struct ScriptedReal : Waiter {
  double Now = 1000;          // real seconds
  double Late = 0;            // how late a sleep that runs out wakes
  double InputAfter = -1;     // input this long into the next sleep (< 0: none)
  std::vector<double> Asked;  // the real seconds of each sleep asked for
  void Wait(double maxSeconds, bool) override {
    Asked.push_back(maxSeconds);
    if (InputAfter >= 0 && (maxSeconds < 0 || InputAfter < maxSeconds)) Now += InputAfter;
    else if (maxSeconds >= 0) Now += maxSeconds + Late;
  }
};

// One step of a demonstration: some work at the real pace, then a wait.
struct StepCase {
  const char* Name;
  double Factor;
  double Work;        // real seconds of work before the wait
  double Wait;        // the wait's seconds on the demonstration's time (< 0: for input only)
  double Late;        // how late the real sleep wakes when it runs out
  double InputAfter;  // real seconds into the sleep that input comes (< 0: none)
  double Asked;       // the real sleep the waiter is asked for
  double Passed;      // demonstration seconds that pass over the step
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name << " (factor " << c.Factor << ")"; }

class DemoTimeStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(DemoTimeStep, TheWaitIsShortenedByTheFactorAndTheWorkIsNot) {
  const StepCase& c = GetParam();
  ScriptedReal real;
  real.Late = c.Late;
  real.InputAfter = c.InputAfter;
  DemoTime time(c.Factor, [&real] { return real.Now; });
  DemoWaiter waiter(real, time);
  EXPECT_EQ(time.Now(), 1000);  // it starts at the real time
  real.Now += c.Work;
  waiter.Wait(c.Wait, true);
  ASSERT_EQ(real.Asked.size(), 1u);
  EXPECT_DOUBLE_EQ(real.Asked[0], c.Asked);
  EXPECT_NEAR(time.Now() - 1000, c.Passed, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Steps, DemoTimeStep,
                         ::testing::Values(
                             // The echo wait of a handshake at the top factor: 2 s in 0.56 ms.
                             StepCase{"AWaitThatRunsOut", 3600, 0, 2, 0, -1, 2.0 / 3600, 2},
                             // A late wake-up is the system's, not the demonstration's: it
                             // passes at the real pace (at 3600 times, 0.3 ms would be 1 s).
                             StepCase{"AWaitThatWakesLate", 3600, 0, 2, 0.0003, -1, 2.0 / 3600, 2.0003},
                             // Drawing and saving a reading (30 ms) cost 30 ms, not 54 s.
                             StepCase{"WorkThenAWait", 1800, 0.030, 60, 0, -1, 60.0 / 1800, 60.030},
                             // Input ends the sleep: what was slept counts the factor times.
                             StepCase{"AWaitEndedByInput", 3600, 0, 2, 0, 0.0001, 2.0 / 3600, 0.36},
                             StepCase{"AWaitForInputOnly", 60, 0, -1, 0, 0.5, -1, 30},
                             StepCase{"TheRealClock", 1, 0.25, 1, 0.001, -1, 1, 1.251}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The waits keep their deadline to the microsecond: in whole milliseconds, a
// tick's wait at 3600 times (15 us) would last 1 ms, 3.6 s of the clock.
TEST(PollTimeout, KeepsTheWaitToTheMicrosecond) {
  const timespec tick = PollTimeout(1 / 18.2 / 3600);
  EXPECT_EQ(tick.tv_sec, 0);
  EXPECT_EQ(tick.tv_nsec, 16000);
  const timespec echo = PollTimeout(2.0 / 3600);
  EXPECT_EQ(echo.tv_nsec, 556000);
  const timespec long_wait = PollTimeout(61.5);
  EXPECT_EQ(long_wait.tv_sec, 61);
  EXPECT_EQ(long_wait.tv_nsec, 500000000);
  EXPECT_EQ(PollTimeout(-1).tv_sec, 0);
}

}  // namespace
}  // namespace vtx
