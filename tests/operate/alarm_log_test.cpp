#include "operate/alarm_log.h"

#include <sys/stat.h>

#include "tests/util/scratch_dir.h"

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

class AlarmLogFileTest : public testing::ScratchDirTest {};

TEST_F(AlarmLogFileTest, AppendsLinesWithCrLfAndKeepsEarlierOnes) {
  WriteText("ALARM.LOG", "earlier run\r\n");
  ASSERT_EQ(AppendAlarmLog("first"), 0);
  ASSERT_EQ(AppendAlarmLog("second"), 0);
  EXPECT_EQ(ReadText("ALARM.LOG"), "earlier run\r\nfirst\r\nsecond\r\n");
}

TEST_F(AlarmLogFileTest, FailureIsReturned) {
  ASSERT_EQ(::mkdir("ALARM.LOG", 0755), 0);
  EXPECT_EQ(AppendAlarmLog("line"), EISDIR);
}

}  // namespace
}  // namespace vtx
