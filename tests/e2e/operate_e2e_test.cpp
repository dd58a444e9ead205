// The real program against the real simulator over a pseudo-terminal: the
// single sample, a missing port, and a short sampling run. The run takes its
// first reading at once, but goes through its set-up, the handshakes and the
// graph screen in real time, so its suite is named Slow*:
// --gtest_filter=-Slow* or ctest -E ^Slow leaves it out of quick runs.
//
// The simulator's readings come from its seeded generator, so the in-process
// model with the same seed says which value each reading request gets. The
// wall-clock date and time cannot be known in advance: they are read from
// the screen, must lie between the test's own start and end, and the data
// file and the alarm log must hold exactly those.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>

#include "records/data_record.h"
#include "sim/instrument.h"
#include "tests/e2e/e2e_fixture.h"
#include "util/date_codec.h"

namespace vtx::test {
namespace {

// A date and time of day as the program showed them.
struct ShownTime {
  int Month = 0, Day = 0, Year = 0;
  int Hour = 0, Minute = 0, Second = 0;
};

// True when the shown moment lies between the test's start and end (the
// clock's ticks may put it up to a second before the start).
::testing::AssertionResult ShownBetween(const ShownTime& t, std::time_t started, std::time_t ended) {
  std::tm tm{};
  tm.tm_year = t.Year - 1900;
  tm.tm_mon = t.Month - 1;
  tm.tm_mday = t.Day;
  tm.tm_hour = t.Hour;
  tm.tm_min = t.Minute;
  tm.tm_sec = t.Second;
  tm.tm_isdst = -1;
  const std::time_t shown = std::mktime(&tm);
  if (shown >= started - 1 && shown <= ended) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "shown at " << shown << ", outside the test's " << started << " to " << ended;
}

// A shown time of day on the date of the test's start, or of the next day
// when it lies before the start (the test ran over midnight).
ShownTime OnTheDayOf(std::time_t started, int hour, int minute, int second) {
  std::tm day{};
  localtime_r(&started, &day);
  if (hour * 3600 + minute * 60 + second + 1 < day.tm_hour * 3600 + day.tm_min * 60 + day.tm_sec) {
    const std::time_t later = started + 86400;
    localtime_r(&later, &day);
  }
  return {day.tm_mon + 1, day.tm_mday, day.tm_year + 1900, hour, minute, second};
}

class OperateE2eTest : public E2eTest {
 protected:
  // From the title to the Operate menu, its item on line `downs` chosen.
  ::testing::AssertionResult OpenOperateItem(int downs) {
    if (auto ok = PassTitle(); !ok) return ok;
    Choose(0);
    if (!Session().WaitUntil(OperateMenuShown)) return ::testing::AssertionFailure() << "no Operate menu\n" << Dump();
    Choose(downs);
    return ::testing::AssertionSuccess();
  }
};

TEST_F(OperateE2eTest, TakeOneSampleShowsTheReadingTheUnitsAndTheTime) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  const std::time_t started = std::time(nullptr);
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=" + sim.Pty()});
  ASSERT_TRUE(OpenOperateItem(1));
  ASSERT_TRUE(t.WaitFor("   Data      Time  ")) << Dump();
  // The whole exchange takes a few seconds of handshake waits.
  ASSERT_TRUE(t.WaitFor("Press Any Key To Continue")) << Dump();
  const std::string line = t.Cells(12, 33, 52);
  const std::time_t ended = std::time(nullptr);
  const std::string timeText = line.size() == 20 ? line.substr(12) : "";
  std::smatch clock;
  ASSERT_TRUE(std::regex_match(timeText, clock, std::regex(R"(([01][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9]))")))
      << "[" << line << "]\n"
      << Dump();
  // The simulator's first reading, its units in lower case, a blank, the time.
  EXPECT_EQ(line, SimReadingField(1) + " mg/m3  " + timeText) << Dump();
  EXPECT_TRUE(ShownBetween(OnTheDayOf(started, std::stoi(clock[1]), std::stoi(clock[2]), std::stoi(clock[3])), started,
                           ended));
  t.Send("x");
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();
}

// A user's locale with a decimal comma changes neither how the instrument's
// numbers are read nor how they are shown: the table shows the stored .02
// as ".02" (in the locale's own form the program wrote "0,02", and read an
// instrument's ".050" as 0).
TEST_F(OperateE2eTest, ALocaleWithADecimalCommaKeepsTheNumbersAsTheInstrumentWritesThem) {
  const std::string locales = PathOf("locales");
  if (std::system(("mkdir -p " + locales + " && localedef -i de_DE -f UTF-8 " + locales +
                   "/de_DE.UTF-8 >/dev/null 2>&1")
                      .c_str()) != 0)
    GTEST_SKIP() << "no German locale can be made here";
  WriteThreeReadings();
  TmuxSession& t = Start({"VTX_ADAPTER=none", "LOCPATH=" + locales, "LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"});
  ASSERT_TRUE(PassTitle());
  ASSERT_TRUE(AskForTheRunsTable());
  ASSERT_TRUE(t.WaitFor("10:03:00")) << Dump();
  const ScreenLines s = t.Screen();
  EXPECT_EQ(Columns(s[5], 5, 54), "   .02   10:02:00  06/22/99   .01     .02     .015") << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Files Menu")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

TEST_F(OperateE2eTest, AMissingPortIsReportedInItsBox) {
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=" + PathOf("no-such-port")});
  ASSERT_TRUE(OpenOperateItem(1));
  ASSERT_TRUE(t.WaitFor("No Response On ComPort #2")) << Dump();
  ScreenLines s = t.Screen();
  EXPECT_EQ(Columns(s[9], 25, 55), "╔═════════════════════════════╗");
  EXPECT_EQ(Columns(s[10], 25, 55), "║   No Response On ComPort #2 ║");
  EXPECT_EQ(Columns(s[11], 25, 55), "║   Serial Port Not Active    ║");
  EXPECT_EQ(Columns(s[12], 25, 55), "╚═════════════════════════════╝");
  t.Send("x");
  EXPECT_EQ(LeaveOperateMenuAndQuit(), 0) << Dump();
}

// The run's data as a new user then looks at it: "Display Stored Data",
// "Load File to Memory", the one file, its table (summary interval 0) and
// its graph, and back to the main menu. The table screen is returned.
class SlowSamplingE2eTest : public OperateE2eTest {
 protected:
  ScreenLines ShowTheRunsStoredData(const std::string& field) {
    TmuxSession& t = Session();
    Choose(1);
    if (!t.WaitFor("Files Menu")) return {};
    Choose(0);  // Load File to Memory
    EXPECT_TRUE(t.WaitFor(" 1  File")) << Dump();
    EXPECT_TRUE(t.WaitFor("RUN.001")) << Dump();
    t.Send("Enter");
    // After a load the highlight stands on "Display Graph Mode": one up is
    // the table.
    EXPECT_TRUE(t.WaitFor("filename")) << Dump();
    EXPECT_TRUE(t.WaitFor("RUN.001")) << Dump();
    t.Send("Up");
    t.Send("Enter");
    EXPECT_TRUE(t.WaitFor("Summary Interval (0-60) min:")) << Dump();
    t.Type("0");
    t.Send("Enter");
    EXPECT_TRUE(t.WaitFor("Instrument Data")) << Dump();
    EXPECT_TRUE(t.WaitFor(field)) << "the run's reading in the table\n" << Dump();
    const ScreenLines table = t.Screen();
    t.Send("Escape");
    EXPECT_TRUE(t.WaitFor("Files Menu")) << Dump();
    // The table display leaves the highlight on its own item: one down is
    // the graph.
    t.Send("Down");
    t.Send("Enter");
    EXPECT_TRUE(t.WaitFor("RUN.001 on ")) << "the stored graph's title\n" << Dump();
    t.Send("Escape");
    EXPECT_TRUE(t.WaitFor("Files Menu")) << Dump();
    t.Send("Escape");
    EXPECT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
    return table;
  }
};

// The simulator's first reading (seed 1) is low background, above the alarm
// level of .001: the run stores it and logs one alarm line.
TEST_F(SlowSamplingE2eTest, ShortRunStoresTheReadingAndLogsTheAlarm) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  const std::string field = SimReadingField(1);
  const std::time_t started = std::time(nullptr);
  TmuxSession& t = Start({"VTX_COM2=" + sim.Pty()});
  ASSERT_TRUE(OpenOperateItem(0));
  ASSERT_TRUE(AnswerRunQuestions(".001"));
  ASSERT_TRUE(t.WaitFor("Sample:")) << Dump();
  // The first reading is due at once; the bound is a guard against a hang,
  // not a timing.
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) { return s.size() > 2 && Columns(s[2], 71, 74) != "    "; }, 90))
      << Dump();
  const ScreenLines shown = t.Screen();
  const std::time_t ended = std::time(nullptr);

  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Test HALTED: <ESC>= Done | P= Print Graph")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(OperateMenuShown)) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  const ScreenLines stored = ShowTheRunsStoredData(field);
  EXPECT_EQ(QuitFromMainMenu(), 0) << Dump();

  EXPECT_EQ(Columns(shown[2], 71, 74), field);
  // The header: the data file and the reception date and time, between
  // small squares.
  std::smatch h;
  ASSERT_TRUE(std::regex_search(shown[0], h,
                                std::regex("RUN\\.001 \u25A0 ([0-9]{2})-([0-9]{2})-([0-9]{4}) \u25A0 "
                                           "([0-9]{2}):([0-9]{2}):([0-9]{2})")))
      << shown[0];
  const ShownTime when{std::stoi(h[1]), std::stoi(h[2]), std::stoi(h[3]),
                       std::stoi(h[4]), std::stoi(h[5]), std::stoi(h[6])};
  EXPECT_TRUE(ShownBetween(when, started, ended)) << shown[0];

  // Record 1, whole: the reading with the date and time the header showed.
  DataSet expected(1);
  expected.Count = 1;
  expected.Records[1] =
      RecordOf(Level(std::stod(field)), {when.Month, when.Day, when.Year}, {when.Hour, when.Minute, when.Second});
  const std::string data = ReadFile(PathOf("RUN.001"));
  ASSERT_GE(data.size(), 6u);
  EXPECT_EQ(data.size() % 6, 0u);
  EXPECT_EQ(data.substr(0, 6), EncodeRecords(expected, 1));
  const std::string timeText = h[4].str() + ":" + h[5].str() + ":" + h[6].str();
  const std::string dateText = h[1].str() + "/" + h[2].str() + "/" + h[3].str().substr(2);

  // The table showed that record as its first line: the reading, its time
  // as the data file keeps it (seconds in steps of two) and its date, and as
  // minimum, maximum and mean of its interval the reading again. A field of
  // three decimals without a trailing zero (.016) is the number's own text,
  // so it stands as it came in every column.
  ASSERT_TRUE(std::regex_match(field, std::regex(R"(\.[0-9][0-9][1-9])"))) << field;
  char storedTime[16];
  std::snprintf(storedTime, sizeof storedTime, "%02d:%02d:%02d", when.Hour % 100, when.Minute % 100,
                when.Second / 2 * 2 % 100);
  ASSERT_GE(stored.size(), 5u) << "no table screen";
  EXPECT_EQ(Columns(stored[4], 5, 78), "   " + field + "  " + storedTime + "  " + dateText + "   " + field + "    " +
                                           field + "    " + field + "   " + std::string(21, ' '));

  // The one alarm line, whole: value, units, time, date, event, level, units.
  EXPECT_EQ(ReadFile(PathOf("ALARM.LOG")),
            field + " mg/m3 " + timeText + "  " + dateText + "  above Alarm level: .001 mg/m3 \r\n");
}

}  // namespace
}  // namespace vtx::test
