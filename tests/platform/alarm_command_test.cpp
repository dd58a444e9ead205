// The alarm command on the real system: it sees its variables in its
// environment and not in its text, runs in a session of its own, a failure
// is reported, and one that hangs is ended with everything it started.
#include "platform/live/alarm_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/inherited_descriptor.h"
#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using test::ReadFileBytes;
using Vars = std::vector<std::pair<std::string, std::string>>;

// How long a test waits for the commands it started, far above what they take.
constexpr double kBound = 20;

// Whether a process has ended: gone, or ended and waiting to be reaped (an
// orphan's reaper may be slow, or missing in a container).
bool Ended(pid_t pid) {
  const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'Z' || stat[close + 2] == 'X');
}

// Waits at most seconds for the process to end.
bool EndsWithin(pid_t pid, double seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (Ended(pid)) return true;
    usleep(10000);
  }
  return Ended(pid);
}

pid_t PidIn(const std::string& file) {
  const std::string text = ReadFileBytes(file);
  return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

class AlarmCommandTest : public ::testing::Test {
 protected:
  std::shared_ptr<OutletProblems> problems_ = std::make_shared<OutletProblems>();
  test::TempDirectory dir_;
};

// The alarm command makes its environment from the event itself.
TEST(AlarmCommandVariables, TellTheEventInSixVariables) {
  const LiveReading r{Level(0.06), {12, 22, 2026}, {14, 6, 5}, "mg/m3", LiveSource::Run, "RUN.001"};
  EXPECT_EQ(AlarmCommandVariables({LiveEvent::Kind::AlarmRise, 9, r, 0.05f}), (Vars{{"VTX_EVENT", "rise"},
                                                                                    {"VTX_VALUE", "0.060"},
                                                                                    {"VTX_UNIT", "mg/m3"},
                                                                                    {"VTX_TIME", "2026-12-22T14:06:05"},
                                                                                    {"VTX_LEVEL", "0.050"},
                                                                                    {"VTX_FILE", "RUN.001"}}));
  // A status stands as its note; a sample without a file leaves VTX_FILE empty.
  const LiveReading high{Status::HighLimit, {12, 22, 2026}, {14, 7, 5}, "ppm", LiveSource::Sample, ""};
  EXPECT_EQ(AlarmCommandVariables({LiveEvent::Kind::AlarmFall, 10, high, 1.5f}),
            (Vars{{"VTX_EVENT", "fall"},
                  {"VTX_VALUE", "High Limit Exceeded"},
                  {"VTX_UNIT", "ppm"},
                  {"VTX_TIME", "2026-12-22T14:07:05"},
                  {"VTX_LEVEL", "1.500"},
                  {"VTX_FILE", ""}}));
  // A PC reading's time carries its zone.
  LiveReading zoned = r;
  zoned.UtcOffsetSeconds = -(4 * 3600 + 30 * 60);
  EXPECT_EQ(AlarmCommandVariables({LiveEvent::Kind::AlarmRise, 11, zoned, 0.05f})[3],
            (std::pair<std::string, std::string>{"VTX_TIME", "2026-12-22T14:06:05-04:30"}));
}

// An event handed to the command reaches it as those variables.
TEST_F(AlarmCommandTest, RunsAnEventWithItsVariables) {
  {
    AlarmCommand command(
        "printf '%s|%s|%s|%s|%s|%s\\n' \"$VTX_EVENT\" \"$VTX_VALUE\" \"$VTX_UNIT\" \"$VTX_TIME\" \"$VTX_LEVEL\" "
        "\"$VTX_FILE\" >> seen",
        problems_);
    const LiveReading r{Status::HighLimit, {12, 22, 2026}, {14, 7, 5}, "ppm", LiveSource::Run, "RUN.002", 3600};
    command.Run(LiveEvent{LiveEvent::Kind::AlarmRise, 3, r, 1.5f});
    ASSERT_TRUE(command.WaitUntilIdle(kBound)) << "the command did not end within " << kBound << " s";
  }
  EXPECT_EQ(ReadFileBytes("seen"), "rise|High Limit Exceeded|ppm|2026-12-22T14:07:05+01:00|1.500|RUN.002\n");
  EXPECT_TRUE(problems_->Take().empty());
}

TEST_F(AlarmCommandTest, SeesItsVariablesInASessionOfItsOwn) {
  {
    AlarmCommand command(
        "printf '%s|%s|%s|%s|%s|%s\\n' \"$VTX_EVENT\" \"$VTX_VALUE\" \"$VTX_UNIT\" \"$VTX_TIME\" \"$VTX_LEVEL\" "
        "\"$VTX_FILE\" >> seen; ps -o sid= -p $$ | tr -d ' ' > sid",
        problems_);
    // A value that a shell would act on stays a value.
    command.Run({{"VTX_EVENT", "rise"},
                 {"VTX_VALUE", "0.060"},
                 {"VTX_UNIT", "mg/m3"},
                 {"VTX_TIME", "2026-12-22T14:06:05"},
                 {"VTX_LEVEL", "0.05"},
                 {"VTX_FILE", "$(touch bad);x"}});
    ASSERT_TRUE(command.WaitUntilIdle(kBound)) << "the command did not end within " << kBound << " s";
  }
  EXPECT_EQ(ReadFileBytes("seen"), "rise|0.060|mg/m3|2026-12-22T14:06:05|0.05|$(touch bad);x\n");
  EXPECT_NE(access("bad", F_OK), 0);
  const std::string sid = ReadFileBytes("sid");
  ASSERT_FALSE(sid.empty());
  EXPECT_NE(std::stol(sid), static_cast<long>(getsid(0)));
  EXPECT_TRUE(problems_->Take().empty());
}

// Started from `vtx 5>x`: the command has its input, output and errors,
// and none of the program's other descriptors.
TEST_F(AlarmCommandTest, SeesNoneOfTheProgramsOtherDescriptors) {
  test::InheritedDescriptor inherited;
  ASSERT_GE(inherited.Fd(), 5);
  AlarmCommand command(test::kListDescriptorsCommand, problems_);
  command.Run({{"VTX_EVENT", "rise"}});
  ASSERT_TRUE(command.WaitUntilIdle(kBound)) << "the command did not end within " << kBound << " s";
  EXPECT_EQ(test::ListedDescriptors(), (std::set<int>{0, 1, 2})) << ReadFileBytes("fds");
  EXPECT_TRUE(problems_->Take().empty());
}

TEST_F(AlarmCommandTest, AFailureIsReportedWithItsStatus) {
  AlarmCommand command("exit 3", problems_);
  command.Run(Vars{});
  ASSERT_TRUE(command.WaitUntilIdle(kBound)) << "the command did not end within " << kBound << " s";
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command failed: exit status 3"}));
}

TEST_F(AlarmCommandTest, OneThatHangsIsEndedWithWhatItStarted) {
  // A short limit here; the program's is 30 s. The child would touch
  // "late" after the limit if it were left running.
  AlarmCommand command("(sleep 3; touch late) & echo $! > child; sleep 60", problems_, 0.5);
  command.Run(Vars{});
  ASSERT_TRUE(command.WaitUntilIdle(kBound)) << "the command did not end within " << kBound << " s";
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command ended after 0.5 s"}));
  const pid_t child = PidIn("child");
  ASSERT_GT(child, 0);
  EXPECT_TRUE(EndsWithin(child, kBound)) << "the child the command started runs on";
  EXPECT_NE(access("late", F_OK), 0);
}

// The shell has long ended when the limit comes; what it left running in
// its process group is ended all the same.
TEST_F(AlarmCommandTest, WhatTheShellLeftRunningIsEndedAtTheTimeLimit) {
  AlarmCommand command("sleep 998 & echo $! > child", problems_, 0.5);
  command.Run({{"VTX_EVENT", "rise"}});
  ASSERT_TRUE(command.WaitUntilIdle(kBound)) << "the run did not end within " << kBound << " s";
  const pid_t child = PidIn("child");
  ASSERT_GT(child, 0);
  EXPECT_TRUE(EndsWithin(child, kBound)) << "the background sleep runs on";
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command ended after 0.5 s"}));
}

// So is it at the program's end; a child that made a session of its own
// has left the command's care.
TEST_F(AlarmCommandTest, WhatTheShellLeftRunningIsEndedAtTheEnd) {
  {
    AlarmCommand command("sleep 998 & echo $! > child; setsid sleep 5 & echo $! > own", problems_,
                         AlarmCommand::kTimeLimitSeconds, 0.5);
    command.Run({{"VTX_EVENT", "rise"}});
    for (int i = 0; i < kBound * 100 && (PidIn("child") <= 0 || PidIn("own") <= 0); ++i) usleep(10000);
  }
  const pid_t child = PidIn("child"), own = PidIn("own");
  ASSERT_GT(child, 0);
  ASSERT_GT(own, 0);
  EXPECT_TRUE(EndsWithin(child, kBound)) << "the background sleep runs on";
  EXPECT_FALSE(Ended(own)) << "a session of its own is not the command's";
  kill(own, SIGKILL);
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command still running at the end: ended"}));
}

// One run of each event kind at a time: a rise while the last rise's
// command still runs is not run, a fall is; once the rise's run has ended
// the next rise runs again.
TEST_F(AlarmCommandTest, AnEventWhoseKindStillRunsIsDroppedWithAMessage) {
  AlarmCommand command("echo \"$VTX_EVENT\" >> ran; sleep 60", problems_, 0.5);
  command.Run({{"VTX_EVENT", "rise"}});
  command.Run({{"VTX_EVENT", "rise"}});
  command.Run({{"VTX_EVENT", "fall"}});
  ASSERT_TRUE(command.WaitUntilIdle(kBound)) << "the runs did not end within " << kBound << " s";
  std::vector<std::string> problems = problems_->Take();
  std::sort(problems.begin(), problems.end());
  EXPECT_EQ(problems, (std::vector<std::string>{"Alarm command (rise) still running: this one not run",
                                                "Alarm command ended after 0.5 s", "Alarm command ended after 0.5 s"}));
  std::string ran = ReadFileBytes("ran");
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, [] {
    std::string s = "fall\nrise\n";
    std::sort(s.begin(), s.end());
    return s;
  }());

  command.Run({{"VTX_EVENT", "rise"}});
  ASSERT_TRUE(command.WaitUntilIdle(kBound)) << "the run did not end within " << kBound << " s";
  EXPECT_EQ(ReadFileBytes("ran").size(), std::string("rise\nfall\nrise\n").size());
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command ended after 0.5 s"}));
}

TEST_F(AlarmCommandTest, TheTimeLimitIsThirtySeconds) { EXPECT_EQ(AlarmCommand::kTimeLimitSeconds, 30); }

TEST_F(AlarmCommandTest, RunsGoingAtTheEndAreEnded) {
  {
    AlarmCommand command("sleep 60", problems_);
    command.Run(Vars{});
  }
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command still running at the end: ended"}));
}

}  // namespace
}  // namespace vtx
