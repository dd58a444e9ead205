// When the run takes its readings and which data file each one goes to.
#include <gtest/gtest.h>

#include "tests/operate/auto_sample_support.h"

namespace vtx {
namespace {

using namespace test;

class AutoSampleSchedule : public ScenarioTest {};

// Minutes since the start of the run's first day, from a stored record.
int MinuteOfRun(const StoredRecord& r, int firstDay) {
  return (r.Date.Day - firstDay) * 1440 + r.Time.Hour * 60 + r.Time.Minute;
}

std::vector<StoredRecord> AllRecords(const std::vector<std::string>& files) {
  std::vector<StoredRecord> all;
  for (const auto& f : files) {
    auto records = ReadRecords(f);
    all.insert(all.end(), records.begin(), records.end());
  }
  return all;
}

TEST_F(AutoSampleSchedule, FirstReadingOnTheIntervalGridThenByNominalTimesAcrossMidnight) {
  World w;
  PrepareGraphics(w);
  w.instrument.SetReadingDelay(0.5);
  w.host.SetTime(2026, 12, 22, 14, 7, 0);
  TypeAnswers(w, {.Interval = "5", .Period = "week"});  // one file: no file change by time
  // ESC at 00:32 the next day.
  w.host.PressAtElapsed((24 * 60 + 32 - (14 * 60 + 7)) * 60.0, Key::Ascii(ascii::Esc));
  RunUntilStopped(w);

  ASSERT_EQ(DataFiles(), std::vector<std::string>{"RUN.001"});
  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 125u);  // 14:10 .. 00:30
  EXPECT_EQ(HhMm(records.front()), "14:10");
  EXPECT_EQ(HhMm(records.back()), "00:30");
  EXPECT_EQ(records.back().Date, (CalendarDate{12, 23, 2026}));
  for (std::size_t i = 1; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MinuteOfRun(records[i], 22) - MinuteOfRun(records[i - 1], 22), 5);
    // The schedule does not drift: every reply comes the same seconds past.
    EXPECT_EQ(records[i].Time.Second, records[0].Time.Second);
  }
  EXPECT_LT(records[0].Time.Second, 10);
}

TEST_F(AutoSampleSchedule, IntervalSevenNeverStartsAtMinuteZero) {
  World w;
  PrepareGraphics(w);
  w.host.SetTime(2026, 12, 22, 14, 57, 30);
  TypeAnswers(w, {.Interval = "7", .Period = "week"});
  w.host.PressAtElapsed(12 * 60, Key::Ascii(ascii::Esc));
  RunUntilStopped(w);
  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(HhMm(records[0]), "15:07");
}

struct FileCase {
  const char* Name;
  const char* Interval;
  const char* Period;
  int StartHour, StartMinute;
  double RunMinutes;  // ESC this long after the start
  // Each file's readings as "HH:MM" of its first and last and its count.
  std::vector<std::tuple<std::string, std::string, std::size_t>> Files;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.Name; }

class AutoSampleFiles : public ScenarioTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(AutoSampleFiles, ANewFileStartsByTheDisplayPeriod) {
  const FileCase& c = GetParam();
  World w;
  PrepareGraphics(w);
  w.host.SetTime(2026, 12, 22, c.StartHour, c.StartMinute, 0);
  TypeAnswers(w, {.Interval = c.Interval, .Summary = "0", .Period = c.Period});
  w.host.PressAtElapsed(c.RunMinutes * 60, Key::Ascii(ascii::Esc));
  RunUntilStopped(w);
  auto files = DataFiles();
  ASSERT_EQ(files.size(), c.Files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_EQ(files[i], "RUN.00" + std::to_string(i + 1));
    auto records = ReadRecords(files[i]);
    ASSERT_EQ(records.size(), std::get<2>(c.Files[i]));
    EXPECT_EQ(HhMm(records.front()), std::get<0>(c.Files[i]));
    EXPECT_EQ(HhMm(records.back()), std::get<1>(c.Files[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Periods, AutoSampleFiles,
    ::testing::Values(
        // Every :00 reading after the run's first is record 1 of a new file.
        FileCase{
            "Hour15", "15", "hour", 14, 7, 170, {{"14:15", "14:45", 3}, {"15:00", "15:45", 4}, {"16:00", "16:45", 4}}},
        // A run that starts at :00 keeps that reading in its first file.
        FileCase{"Hour15FromTheHour", "15", "Hour", 14, 0, 80, {{"14:00", "14:45", 4}, {"15:00", "15:15", 2}}},
        // Every reading from the second on is a file of its own.
        FileCase{
            "Hour60", "60", "HOUR", 14, 7, 200, {{"15:00", "15:00", 1}, {"16:00", "16:00", 1}, {"17:00", "17:00", 1}}},
        // The 00:00 reading starts the day's file; a day is 1440 readings.
        FileCase{"Day1",
                 "1",
                 "day",
                 23,
                 55,
                 5 + 1440 + 3,
                 {{"23:55", "23:59", 5}, {"00:00", "23:59", 1440}, {"00:00", "00:02", 3}}},
        // The week period starts a new file on the start day of the next
        // month, with its 00:00 reading (run started 22 December).
        FileCase{"Week60", "60", "week", 14, 0, 32 * 1440 - 30, {{"14:00", "23:00", 730}, {"00:00", "13:00", 38}}},
        // The survey period never changes files by time.
        FileCase{"Surv", "15", "surv", 23, 0, 130, {{"23:00", "01:00", 9}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A week of one-minute readings: files of 1500, the 1501st reading opening
// the next, and nothing lost or doubled on the way.
TEST_F(AutoSampleSchedule, AWeekAtOneMinuteFillsFilesOf1500) {
  World w;
  PrepareGraphics(w);
  w.instrument.SetReadingDelay(0.5);
  w.host.SetTime(2026, 12, 22, 12, 0, 0);
  TypeAnswers(w, {.Interval = "1", .Summary = "0", .Period = "week"});
  w.host.PressAtElapsed(7 * 86400.0 - 30, Key::Ascii(ascii::Esc));
  RunUntilStopped(w);

  auto files = DataFiles();
  ASSERT_EQ(files.size(), 7u);
  auto all = AllRecords(files);
  ASSERT_EQ(all.size(), 10080u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    auto records = ReadRecords(files[i]);
    ASSERT_EQ(records.size(), i < 6 ? 1500u : 1080u);
    const int first = 12 * 60 + static_cast<int>(i) * 1500;
    EXPECT_EQ(MinuteOfRun(records.front(), 22), first);
    EXPECT_EQ(MinuteOfRun(records.back(), 22), first + static_cast<int>(records.size()) - 1);
  }
  EXPECT_EQ(all.back().Date, (CalendarDate{12, 29, 2026}));
  EXPECT_EQ(HhMm(all.back()), "11:59");
  for (std::size_t i = 1; i < all.size(); ++i)
    ASSERT_EQ(MinuteOfRun(all[i], 22) - MinuteOfRun(all[i - 1], 22), 1) << "reading " << i;
}

}  // namespace
}  // namespace vtx
