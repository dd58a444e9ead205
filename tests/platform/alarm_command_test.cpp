// The alarm command on the real system: it sees its variables in its
// environment and not in its text, runs in a session of its own, a failure
// is reported, and one that hangs is ended with everything it started.
#include "platform/alarm_command.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using test::ReadFileBytes;
using Vars = std::vector<std::pair<std::string, std::string>>;

class AlarmCommandTest : public ::testing::Test {
 protected:
  std::shared_ptr<OutletProblems> problems_ = std::make_shared<OutletProblems>();
  test::TempDirectory dir_;
};

TEST_F(AlarmCommandTest, SeesItsVariablesInASessionOfItsOwn) {
  {
    AlarmCommand command(
        "printf '%s|%s|%s|%s|%s|%s\\n' \"$VTX_EVENT\" \"$VTX_VALUE\" \"$VTX_UNIT\" \"$VTX_TIME\" \"$VTX_LEVEL\" "
        "\"$VTX_FILE\" >> seen; ps -o sid= -p $$ | tr -d ' ' > sid",
        problems_);
    // A value that a shell would act on stays a value.
    command.Run({{"VTX_EVENT", "rise"}, {"VTX_VALUE", "0.060"}, {"VTX_UNIT", "mg/m3"},
                 {"VTX_TIME", "2026-12-22T14:06:05"}, {"VTX_LEVEL", "0.05"}, {"VTX_FILE", "$(touch bad);x"}});
    command.WaitUntilIdle();
  }
  EXPECT_EQ(ReadFileBytes("seen"), "rise|0.060|mg/m3|2026-12-22T14:06:05|0.05|$(touch bad);x\n");
  EXPECT_NE(access("bad", F_OK), 0);
  const std::string sid = ReadFileBytes("sid");
  ASSERT_FALSE(sid.empty());
  EXPECT_NE(std::stol(sid), static_cast<long>(getsid(0)));
  EXPECT_TRUE(problems_->Take().empty());
}

TEST_F(AlarmCommandTest, AFailureIsReportedWithItsStatus) {
  AlarmCommand command("exit 3", problems_);
  command.Run({});
  command.WaitUntilIdle();
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command failed: exit status 3"}));
}

TEST_F(AlarmCommandTest, OneThatHangsIsEndedWithWhatItStarted) {
  // A short limit here; the program's is 30 s. The child would touch
  // "late" after the limit if it were left running.
  AlarmCommand command("(sleep 3; touch late) & sleep 60", problems_, 0.5);
  command.Run({});
  command.WaitUntilIdle();
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command ended after 0.5 s"}));
  sleep(4);
  EXPECT_NE(access("late", F_OK), 0);
}

TEST_F(AlarmCommandTest, TheTimeLimitIsThirtySeconds) { EXPECT_EQ(AlarmCommand::kTimeLimitSeconds, 30); }

TEST_F(AlarmCommandTest, RunsGoingAtTheEndAreEnded) {
  {
    AlarmCommand command("sleep 60", problems_);
    command.Run({});
  }
  EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"Alarm command still running at the end: ended"}));
}

}  // namespace
}  // namespace vtx
