// An alarm line read back by the layout it was written in.
#include "records/alarm_log_line.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

// Brings a line to exactly the width of a log line, with blanks, so that in the refusals below
// only the shape is at issue and not the length. A longer line would be cut.
std::string Padded(std::string line) {
  line.resize(static_cast<std::size_t>(AlarmLogLineWidth), ' ');
  return line;
}

TEST(AlarmLogEntry, ALineWrittenIsReadBackPieceByPiece) {
  const std::string line = Padded(AlarmLogLine("/HL ", "  ppm  ", "23:59:58", "12/31/99", false, 50));
  const std::optional<AlarmLogEntry> e = ReadAlarmLogLine(line);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Field, "/HL ");
  EXPECT_EQ(e->Units, "  ppm  ");
  EXPECT_EQ((std::vector<int>{e->Time.Hour, e->Time.Minute, e->Time.Second}), (std::vector<int>{23, 59, 58}));
  // The year written as 99 comes back in full as 1999.
  EXPECT_EQ((std::vector<int>{e->Date.Month, e->Date.Day, e->Date.Year}), (std::vector<int>{12, 31, 1999}));
  EXPECT_FALSE(e->Above);
  // The rest starts at the alarm level, 50 here, followed by the seven characters of the unit.
  EXPECT_EQ(std::string(e->Rest).substr(0, 9), "50  ppm  ");
  EXPECT_TRUE(ReadAlarmLogLine(Padded(AlarmLogLine(".062", " mg/m3 ", "14:05:02", "06/22/99", true, 0.05f)))->Above);
}

TEST(AlarmLogEntry, ALineOfAnotherShapeIsNone) {
  // The empty text turns into a line of nothing but blanks once padded.
  for (const char* text : {"", "a note the user typed into the log",
                           ".062 mg/m3 14:05:02  06/22/99  above the level",                // no event text
                           ".062 mg/m3 14:05:0   06/22/99  above Alarm level: .05 mg/m3",   // a cut time
                           ".062 mg/m3 14:05:02  06-22-99  above Alarm level: .05 mg/m3"})  // another date
    EXPECT_FALSE(ReadAlarmLogLine(Padded(text))) << "[" << text << "]";
}

}  // namespace
}  // namespace vtx
