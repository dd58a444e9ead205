// The real program against the real simulator over a pseudo-terminal, as a
// new user tries the data logger: "Download from Logger" stores the
// simulator's two data sets with the alarm lines of their crossings, and
// "Program Data Logger" confirms every field with "SET". The simulator's
// logger memory comes from its seed, so the in-process model with the same
// seed says what every file and line must hold; it is worked out here from
// the record layout and the alarm rules, not with the program's own code.
#include <cstdio>
#include <cstdlib>

#include "sim/instrument.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/logger/logger_support.h"

namespace vtx::test {
namespace {

bool LoggerMenuShown(const ScreenLines& s) {
  return s.size() >= 14 && s[9].find("[Data Logger Menu]") != std::string::npos &&
         s[10].find("Download from Logger") != std::string::npos;
}

// The data file of one simulated data set.
std::string ExpectedFile(const SimLoggerDataSet& set) {
  std::string bytes;
  for (const auto& s : set) {
    const unsigned value = s.Field == "/888" ? 54000u : static_cast<unsigned>(std::atoi(s.Field.c_str() + 1));
    auto two = [&](int at) {
      return static_cast<unsigned>(std::stoi(s.Stamp.substr(static_cast<std::size_t>(at), 2)));
    };
    bytes += RecordBytes(value, two(0), two(2), two(4), two(6), two(8), two(10));
  }
  return bytes;
}

// ALARM.LOG after downloading the sets against the set-point .050.
std::string ExpectedAlarmLog(const std::vector<SimLoggerDataSet>& memory) {
  std::string log;
  bool above = false;
  for (const auto& set : memory)
    for (const auto& s : set) {
      if (s.Field[0] != '.') continue;  // a status above 53 counts neither way
      const bool high = std::atoi(s.Field.c_str() + 1) >= 50;
      if (high == above) continue;
      above = high;
      const std::string& t = s.Stamp;
      log += s.Field + " mg/m3 " + t.substr(6, 2) + ":" + t.substr(8, 2) + ":" + t.substr(10, 2) + "  " +
             t.substr(2, 2) + "/" + t.substr(4, 2) + "/" + t.substr(0, 2) + (high ? "  above" : "  below") +
             " Alarm level: .05 mg/m3 \r\n";
    }
  return log;
}

// Slow: the two data sets come over the wire at 1200 baud in real time.
using SlowLoggerE2eTest = E2eTest;

TEST_F(SlowLoggerE2eTest, DownloadStoresTheSimulatorsDataSetsAndProgrammingConfirmsEveryField) {
  const std::vector<SimLoggerDataSet> memory = SimInstrument::DefaultLoggerMemory(1);
  ASSERT_EQ(memory.size(), 2u);
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=" + sim.Pty()});
  ASSERT_TRUE(PassTitle());
  Choose(2);  // Program/Read Data Logger
  ASSERT_TRUE(t.WaitUntil(LoggerMenuShown)) << Dump();

  Choose(0);  // Download from Logger
  ASSERT_TRUE(t.WaitFor("Enter a Filename (8 characters max):")) << Dump();
  t.Type("field");
  t.Send("Enter");
  // Some sixty records at a quarter of a second each; the bound is a guard
  // against a hang, not a timing.
  ASSERT_TRUE(t.WaitFor("Press Any Key To Continue", 120)) << Dump();
  // The last progress line: the second set, its samples and the "/AAA".
  char progress[16];
  std::snprintf(progress, sizeof progress, "002      %03zu", memory[1].size() + 1);
  EXPECT_EQ(t.Cells(12, 37, 48), progress) << Dump();
  EXPECT_EQ(ReadFile(PathOf("FIELD.001")), ExpectedFile(memory[0]));
  EXPECT_EQ(ReadFile(PathOf("FIELD.002")), ExpectedFile(memory[1]));
  EXPECT_EQ(ReadFile(PathOf("FIELD.003")), "");
  const std::string alarmLog = ExpectedAlarmLog(memory);
  EXPECT_NE(alarmLog.find("above"), std::string::npos);
  EXPECT_EQ(ReadFile(PathOf("ALARM.LOG")), alarmLog);
  t.Send("x");

  ASSERT_TRUE(t.WaitUntil(LoggerMenuShown)) << Dump();
  Choose(1);  // Program Data Logger
  ASSERT_TRUE(t.WaitFor("Sample Interval:    (0-60) min")) << Dump();
  EXPECT_TRUE(t.WaitFor("Changing These Parameters Will Erase Stored Data!")) << Dump();
  t.Type("5");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("  SET")) << Dump();
  t.Type(".05");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("Press Any Key To Continue")) << Dump();
  EXPECT_EQ(t.Cells(13, 43, 55), "05   SET     ") << Dump();
  EXPECT_EQ(t.Cells(19, 38, 59),
            ".05 "
            " "
            "     SET     "
            "    ")
      << Dump();
  const ScreenLines s = t.Screen();
  for (const auto& line : s) {
    EXPECT_EQ(line.find("NOT Set"), std::string::npos) << Dump();
    EXPECT_EQ(line.find("Not Set"), std::string::npos) << Dump();
    EXPECT_EQ(line.find("Not Cleared"), std::string::npos) << Dump();
  }
  t.Send("x");
  ASSERT_TRUE(t.WaitUntil(LoggerMenuShown)) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0) << Dump();
}

}  // namespace
}  // namespace vtx::test
