// The alarm lines of a logger download, byte for byte in ALARM.LOG: the
// crossings of the logger's set-point, a reading at the set-point while in
// alarm, the high-limit status, statuses that count neither way (in an
// alarm and outside one), an alarm that runs on into the next data set,
// and no checking when the set-point is 0 or its reply is short.
#include <gtest/gtest.h>

#include <filesystem>

#include "logger/download_logger.h"
#include "tests/logger/logger_support.h"

namespace vtx {
namespace {

using test::At;
using test::ReadFileBytes;
using test::RecordBytes;
using test::World;

struct AlarmCase {
  std::string Name;
  int InstrumentType;
  std::string SetPointReply;  // what "T" answers
  std::vector<SimLoggerDataSet> Memory;
  std::string AlarmLog;  // the whole file; empty: no file
};
void PrintTo(const AlarmCase& c, std::ostream* os) { *os << c.Name; }

class DownloadAlarm : public test::ScenarioTest, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(DownloadAlarm, WritesALineAtEachCrossing) {
  const AlarmCase& c = GetParam();
  World w;
  w.instrument.SetModel(InstrumentModelOfType(c.InstrumentType));
  w.instrument.SetSetPointCommand(c.SetPointReply);
  w.instrument.LoggerMemory() = c.Memory;
  w.host.Type("run");
  w.host.PressEnter();
  EXPECT_THROW(DownloadLogger(w.ctx), test::ScriptEnded);
  if (c.AlarmLog.empty()) {
    EXPECT_FALSE(std::filesystem::exists("ALARM.LOG"));
  } else {
    EXPECT_EQ(ReadFileBytes("ALARM.LOG"), c.AlarmLog);
  }
  // No tone and no instrument command go with the lines.
  EXPECT_EQ(test::WarningBeeps(w), 0);
  EXPECT_TRUE(w.host.Tones().empty());
  EXPECT_EQ(w.instrument.ReceivedBytes().find('\x05'), std::string::npos);
}

const std::vector<SimLoggerDataSet> kUpAndDown = {
    {At(".030", 9, 0), At(".060", 9, 5), At(".070", 9, 10), At(".040", 9, 15)}};

INSTANTIATE_TEST_SUITE_P(
    Crossings, DownloadAlarm,
    ::testing::Values(AlarmCase{"UpAndDown", 726, "D000050", kUpAndDown,
                                ".060 mg/m3 09:05:00  07/04/96  above Alarm level: .05 mg/m3 \r\n"
                                ".040 mg/m3 09:15:00  07/04/96  below Alarm level: .05 mg/m3 \r\n"},
                      AlarmCase{"ExactlyTheSetPointCountsAsAbove",
                                726,
                                "D000050",
                                {{At(".050", 9, 0), At(".049", 9, 5)}},
                                ".050 mg/m3 09:00:00  07/04/96  above Alarm level: .05 mg/m3 \r\n"
                                ".049 mg/m3 09:05:00  07/04/96  below Alarm level: .05 mg/m3 \r\n"},
                      // A reading at the set-point does not end the alarm: it still
                      // counts as above, so only the .040 after it falls below.
                      AlarmCase{"ExactlyTheSetPointKeepsTheAlarm",
                                726,
                                "D000050",
                                {{At(".030", 9, 0), At(".060", 9, 5), At(".050", 9, 10), At(".040", 9, 15)}},
                                ".060 mg/m3 09:05:00  07/04/96  above Alarm level: .05 mg/m3 \r\n"
                                ".040 mg/m3 09:15:00  07/04/96  below Alarm level: .05 mg/m3 \r\n"},
                      AlarmCase{"PpmInstrument",
                                548,
                                "D001500",
                                {{At("1.50", 9, 0), {"0.90", "050101235959"}}},
                                "1.50  ppm  09:00:00  07/04/96  above Alarm level: 1.5  ppm  \r\n"
                                "0.90  ppm  23:59:59  01/01/05  below Alarm level: 1.5  ppm  \r\n"},
                      AlarmCase{"Above50IsTheHighLimitAndStatusesCountNeitherWay",
                                726,
                                "D000050",
                                {{At(".030", 9, 0), At("51.0", 9, 5), At("/888", 9, 10), At("/HL,", 9, 15),
                                  At(".040", 9, 20)}},
                                "51.0 mg/m3 09:05:00  07/04/96  above Alarm level: .05 mg/m3 \r\n"
                                ".040 mg/m3 09:20:00  07/04/96  below Alarm level: .05 mg/m3 \r\n"},
                      // Outside an alarm a "Sensor Saturated" record starts none.
                      AlarmCase{"StatusOutsideAnAlarmLogsNothing",
                                726,
                                "D000050",
                                {{At(".030", 9, 0), At("/888", 9, 5), At(".040", 9, 10)}},
                                ""},
                      AlarmCase{"HighLimitCode",
                                726,
                                "D000050",
                                {{At("/HL,", 9, 0), At(".010", 9, 5)}},
                                "/HL, mg/m3 09:00:00  07/04/96  above Alarm level: .05 mg/m3 \r\n"
                                ".010 mg/m3 09:05:00  07/04/96  below Alarm level: .05 mg/m3 \r\n"},
                      AlarmCase{"TheAlarmRunsOnIntoTheNextDataSet",
                                726,
                                "D000050",
                                {{At(".030", 9, 0), At(".060", 9, 5)}, {At(".070", 10, 0), At(".040", 10, 5)}},
                                ".060 mg/m3 09:05:00  07/04/96  above Alarm level: .05 mg/m3 \r\n"
                                ".040 mg/m3 10:05:00  07/04/96  below Alarm level: .05 mg/m3 \r\n"},
                      AlarmCase{"SetPointZero", 726, "D000000", kUpAndDown, ""},
                      AlarmCase{"ShortSetPointReply", 726, "D0050", kUpAndDown, ""}),
    [](const auto& info) { return info.param.Name; });

class DownloadStatus : public test::ScenarioTest {};

TEST_F(DownloadStatus, AReadingAbove50IsStoredAsStatus53) {
  World w;
  w.instrument.LoggerMemory() = {{At("51.0", 9, 0), At("/HL,", 9, 5)}};
  w.host.Type("run");
  w.host.PressEnter();
  EXPECT_THROW(DownloadLogger(w.ctx), test::ScriptEnded);
  EXPECT_EQ(ReadFileBytes("RUN.001"), RecordBytes(53000, 96, 7, 4, 9, 0, 0) + RecordBytes(53000, 96, 7, 4, 9, 5, 0));
}

}  // namespace
}  // namespace vtx
