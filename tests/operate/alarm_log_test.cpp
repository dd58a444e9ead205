#include "operate/alarm_log.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "core/error_handler.h"
#include "operate/alarm_check.h"

#include "platform/error_numbers.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

TEST(AlarmLog, LineByteForByte) {
  std::string line = AlarmLogLine(".062", " mg/m3 ", "14:05:02", "06/22/99", true, 0.05f);
  EXPECT_EQ(line, ".062 mg/m3 14:05:02  06/22/99  above Alarm level: .05 mg/m3 ");
  EXPECT_EQ(line.size(), 60u);
  EXPECT_EQ(AlarmLogLine("/HL ", "  ppm  ", "23:59:58", "12/31/99", false, 50),
            "/HL   ppm  23:59:58  12/31/99  below Alarm level: 50  ppm  ");
  EXPECT_EQ(AlarmLogLine(".040", " mg/m3 ", "14:15:02", "06/22/99", false, 0.1f),
            ".040 mg/m3 14:15:02  06/22/99  below Alarm level: .1 mg/m3 ");
}

class AlarmLogFileTest : public test::ScenarioTest {
 protected:
  test::TestFiles files_;
};

TEST_F(AlarmLogFileTest, AppendsLinesWithCrLfAndKeepsEarlierOnes) {
  WriteText("ALARM.LOG", "earlier run\r\n");
  ASSERT_EQ(AppendAlarmLog(files_, "first"), kNoError);
  ASSERT_EQ(AppendAlarmLog(files_, "second"), kNoError);
  EXPECT_EQ(ReadText("ALARM.LOG"), "earlier run\r\nfirst\r\nsecond\r\n");
}

// The log is one file whatever the case of its name: a line joins the log
// the viewer shows (ALARM.LOG itself, else the first in name order whose
// name differs from it only in case), and no second log is started beside it.
TEST_F(AlarmLogFileTest, ALineJoinsTheLogWhateverTheCaseOfItsName) {
  struct Case {
    std::vector<std::string> Logs;
    std::string Joined;
  } cases[] = {
      {{"alarm.log"}, "alarm.log"},
      {{"alarm.log", "Alarm.Log"}, "Alarm.Log"},
      {{"alarm.log", "ALARM.LOG"}, "ALARM.LOG"},
      {{}, "ALARM.LOG"},
  };
  for (const Case& c : cases) {
    for (const std::string& log : c.Logs) WriteText(log, log + "\r\n");
    ASSERT_EQ(AppendAlarmLog(files_, "new"), kNoError) << c.Joined;
    for (const std::string& log : c.Logs)
      EXPECT_EQ(ReadText(log), log + "\r\n" + (log == c.Joined ? "new\r\n" : "")) << log;
    if (c.Logs.empty()) {
      EXPECT_EQ(ReadText("ALARM.LOG"), "new\r\n");
    }
    const auto entries = std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator{});
    EXPECT_EQ(entries, std::max<long>(static_cast<long>(c.Logs.size()), 1)) << c.Joined << ": no second log";
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
  }
}

TEST_F(AlarmLogFileTest, FailureIsReturned) {
  ASSERT_EQ(::mkdir("ALARM.LOG", 0755), 0);
  EXPECT_EQ(AppendAlarmLog(files_, "line"), kPathFileAccessError);
}

// Every step of an append failing with ENOSPC, EIO, EACCES and EROFS, and a
// short write on a disk that fills up: the log keeps exactly the lines it had (no
// fragment for the next line to be glued to); a full disk and an I/O error
// end the program with the handler's message, a write-protected disk is
// tried again after a key and the line then lands once. A cut-back that the
// open file refuses is made by the name instead.
class AlarmLogDiskFault : public test::ScenarioTest, public ::testing::WithParamInterface<test::DiskFault> {};

TEST_P(AlarmLogDiskFault, KeepsTheLogWholeAndGivesTheHandlersMessage) {
  const test::DiskFault& fault = GetParam();
  const std::string earlier = "earlier run\r\n";
  WriteText("ALARM.LOG", earlier);
  test::World w;
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(w.Row(1)); });
  w.host.PressEnter(1);  // what a retry waits for
  w.files.SetSyncs(true);
  w.files.Arm(fault);

  struct Expected {
    int Number;
    const char* Message;
    bool Ends;
  };
  const Expected expected =
      test::IsWriteProtected(fault)
          ? Expected{70, "Permission Denied, Please Remove Write Protect Tab From The Disk", false}
      : fault.Errno == EIO ? Expected{57, "Device I/O Error, Fatal Error, Program Aborting", true}
                           : Expected{61, "Disk Full, Fatal Error, Program Aborting", true};
  if (expected.Ends) {
    try {
      AppendAlarmLogLine(w.ctx, "line");
      ADD_FAILURE() << "the program went on";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.Number, ErrorNumber(expected.Number));
    }
    EXPECT_NE(w.Row(1).find(expected.Message), std::string::npos) << w.Row(1);
    EXPECT_EQ(ReadText("ALARM.LOG"), earlier);
  } else {
    AppendAlarmLogLine(w.ctx, "line");
    EXPECT_FALSE(w.host.KeysLeft()) << "the retry waited for a key";
    bool shown = false;
    for (const std::string& row : alerts) shown = shown || row.find(expected.Message) != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadText("ALARM.LOG"), earlier + "line\r\n");
  }
  EXPECT_TRUE(w.files.FaultStruck());
}

std::vector<test::DiskFault> AppendFaults() {
  std::vector<test::DiskFault> faults = test::EachStepWithEachErrno(
      {{FileCall::Create, 1}, {FileCall::Write, 1}, {FileCall::Sync, 1}, {FileCall::Close, 1}});
  // The steps after which the line, or a part of it, is in the file to be
  // cut off again.
  std::vector<test::DiskFault> written = test::EachStepWithEachErrno({{FileCall::Sync, 1}});
  written.push_back({FileCall::Write, 1, 0});
  const auto cutByName = test::EachThenFailing(written, {FileCall::Truncate, EIO});
  faults.insert(faults.end(), cutByName.begin(), cutByName.end());
  return faults;
}

INSTANTIATE_TEST_SUITE_P(EachStep, AlarmLogDiskFault, ::testing::ValuesIn(AppendFaults()),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

// A FIFO named ALARM.LOG would block an open for a reader that never comes:
// the append refuses it at once with the path/file access message.
TEST_F(AlarmLogFileTest, AFifoIsRefusedWithoutBlocking) {
  ASSERT_EQ(::mkfifo("ALARM.LOG", 0644), 0);
  test::World w;
  try {
    AppendAlarmLogLine(w.ctx, "line");
    ADD_FAILURE() << "the append went through";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.Number, ErrorNumber(75));
  }
  EXPECT_NE(w.Row(1).find("Path/File Access Error, Fatal Error, Program Aborting"), std::string::npos);
}

}  // namespace
}  // namespace vtx
