// The exposure figures against sums worked out by hand for each survey, and
// against the second-by-second reckoning of the definitions for surveys with
// gaps, status records, midnight and file boundaries and spans past 8 hours.
#include "report/figures.h"

#include <gtest/gtest.h>

#include <ostream>

#include "export/export_records.h"
#include "tests/report/report_fixtures.h"

namespace vtx {
namespace {

using test::After;
using test::EveryMinute;
using test::Moment;
using test::RecordAt;
using test::SetOf;

constexpr double kTight = 1e-9;

std::vector<DataRecord> Repeat(const Moment& start, std::initializer_list<std::pair<int, double>> runs) {
  std::vector<double> values;
  for (const auto& [minutes, value] : runs) values.insert(values.end(), static_cast<std::size_t>(minutes), value);
  return EveryMinute(start, values);
}

ExposureFigures FiguresOf(const std::vector<std::vector<DataRecord>>& files, std::optional<double> limit) {
  std::vector<DataSet> sets;
  for (const auto& f : files) sets.push_back(SetOf(f));
  return ComputeFigures(MakeTimeline(sets), limit);
}

Timeline LineOf(const std::vector<std::vector<DataRecord>>& files) {
  std::vector<DataSet> sets;
  for (const auto& f : files) sets.push_back(SetOf(f));
  return MakeTimeline(sets);
}

// 14:00 to 15:59, one reading a minute: 30 at .030, 15 at .080, 75 at .040.
// Exposure 30 x .03 + 15 x .08 + 75 x .04 = 5.1 mg/m3 x min.
std::vector<DataRecord> TwoHours() { return Repeat({2026, 6, 22, 14, 0, 0}, {{30, 0.03}, {15, 0.08}, {75, 0.04}}); }

TEST(ReportFigures, TwoRegularHoursAtOneMinute) {
  const ExposureFigures f = FiguresOf({TwoHours()}, 0.05);
  EXPECT_EQ(f.Readings, 120);
  EXPECT_EQ(f.StatusReadings, 0);
  EXPECT_EQ(f.IntervalSeconds, 60);
  EXPECT_NEAR(f.SampledMinutes, 120, kTight);
  EXPECT_NEAR(*f.TwaSampled, 5.1 / 120, kTight);  // 0.0425
  EXPECT_NEAR(*f.Twa8h, 5.1 / 480, kTight);       // 0.010625: the shift's unsampled rest counts as zero
  EXPECT_NEAR(*f.Max15MinAverage, 0.08, kTight);  // 14:30 to 14:45
  EXPECT_NEAR(*f.Peak, 0.08, kTight);
  EXPECT_EQ(IsoTime(f.PeakTime), "2026-06-22T14:30:00");
  EXPECT_NEAR(*f.MinutesAboveLimit, 15, kTight);
  const Timeline line = LineOf({TwoHours()});
  EXPECT_EQ(IsoTime(line.First()), "2026-06-22T14:00:00");
  EXPECT_EQ(IsoTime(line.Last()), "2026-06-22T15:59:00");
}

struct LimitCase {
  const char* Name;
  double Limit;
  double Minutes;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.Name << " (limit " << c.Limit << ")"; }

class ReportLimits : public ::testing::TestWithParam<LimitCase> {};

// At or above, with the reading compared as the instrument holds it: a
// stored .040 is exactly at a limit of .04.
TEST_P(ReportLimits, TimeAtOrAboveTheLimit) {
  const ExposureFigures f = FiguresOf({TwoHours()}, GetParam().Limit);
  EXPECT_NEAR(*f.MinutesAboveLimit, GetParam().Minutes, kTight);
  EXPECT_EQ(*f.Limit, GetParam().Limit);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportLimits,
                         ::testing::Values(LimitCase{"ExactlyTheMiddleLevel", 0.04, 90},
                                           LimitCase{"JustAboveIt", 0.041, 15}, LimitCase{"ExactlyThePeak", 0.08, 15},
                                           LimitCase{"AboveThePeak", 0.081, 0},
                                           LimitCase{"BelowEverything", 0.001, 120}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Limits whose single-precision value lies a hair above the decimal: a
// reading of exactly the limit still counts, as the alarm check counts it.
TEST(ReportFigures, AReadingOfExactlyTheLimitCounts) {
  for (double level : {0.025, 0.05, 0.1, 0.3, 2.2}) {
    const ExposureFigures f = FiguresOf({Repeat({2026, 6, 22, 9, 0, 0}, {{10, level}, {5, level - 0.001}})}, level);
    EXPECT_NEAR(*f.MinutesAboveLimit, 10, kTight) << level;
  }
}

TEST(ReportFigures, NoLimitLeavesTheLimitFiguresOut) {
  const ExposureFigures f = FiguresOf({TwoHours()}, std::nullopt);
  EXPECT_FALSE(f.Limit);
  EXPECT_FALSE(f.MinutesAboveLimit);
}

// 08:00-08:29 thirty readings of .020; status 54 at 08:30 and 08:31; eight
// readings of .060 from 08:32; nothing from 08:40 to 09:00; twenty readings
// of .010 from 09:00. The interval is 1 min, the last .060 stands for one
// minute of the gap, the statuses for none.
std::vector<DataRecord> WithGapsAndStatuses() {
  const Moment start{2026, 6, 22, 8, 0, 0};
  std::vector<DataRecord> r = Repeat(start, {{30, 0.02}});
  r.push_back(RecordAt(54, After(start, 30)));
  r.push_back(RecordAt(54, After(start, 31)));
  for (int i = 0; i < 8; ++i) r.push_back(RecordAt(0.06, After(start, 32 + i)));
  for (int i = 0; i < 20; ++i) r.push_back(RecordAt(0.01, After(start, 60 + i)));
  return r;
}

TEST(ReportFigures, GapsAndStatusRecordsAreUnsampledTime) {
  const ExposureFigures f = FiguresOf({WithGapsAndStatuses()}, 0.05);
  EXPECT_EQ(f.Readings, 58);
  EXPECT_EQ(f.StatusReadings, 2);
  EXPECT_EQ(f.IntervalSeconds, 60);
  EXPECT_NEAR(f.SampledMinutes, 58, kTight);
  // 30 x .02 + 8 x .06 + 20 x .01 = 1.28
  EXPECT_NEAR(*f.TwaSampled, 1.28 / 58, kTight);
  EXPECT_NEAR(*f.Twa8h, 1.28 / 480, kTight);
  // 08:25 to 08:40: five minutes of .02 and the eight of .06.
  EXPECT_NEAR(*f.Max15MinAverage, (5 * 0.02 + 8 * 0.06) / 15, kTight);
  EXPECT_NEAR(*f.Peak, 0.06, kTight);
  EXPECT_EQ(IsoTime(f.PeakTime), "2026-06-22T08:32:00");
  EXPECT_NEAR(*f.MinutesAboveLimit, 8, kTight);
}

// A high-limit status is above any limit: it counts for its minute there,
// and for nothing in the averages.
TEST(ReportFigures, AHighLimitStatusCountsAboveTheLimitOnly) {
  const Moment start{2026, 6, 22, 8, 0, 0};
  std::vector<DataRecord> r = Repeat(start, {{10, 0.02}});
  r.push_back(RecordAt(static_cast<int>(Status::HighLimit), After(start, 10)));
  r.push_back(RecordAt(static_cast<int>(Status::SensorSaturated), After(start, 11)));
  for (int i = 0; i < 10; ++i) r.push_back(RecordAt(0.02, After(start, 12 + i)));
  const ExposureFigures f = FiguresOf({r}, 0.05);
  EXPECT_EQ(f.StatusReadings, 2);
  EXPECT_EQ(f.HighLimitReadings, 1);
  EXPECT_NEAR(f.SampledMinutes, 20, kTight);
  EXPECT_NEAR(*f.TwaSampled, 0.02, kTight);
  EXPECT_NEAR(*f.MinutesAboveLimit, 1, kTight);
  EXPECT_NEAR(*f.Peak, 0.02, kTight);
}

// Thirty minutes of .020 before midnight in one file, thirty of .040 after
// it in the next; also named the wrong way round.
TEST(ReportFigures, ARunAcrossMidnightAndFilesInEitherOrder) {
  const std::vector<DataRecord> before = Repeat({2026, 12, 31, 23, 30, 0}, {{30, 0.02}});
  const std::vector<DataRecord> after = Repeat({2027, 1, 1, 0, 0, 0}, {{30, 0.04}});
  for (const auto& files : {std::vector{before, after}, std::vector{after, before}}) {
    const Timeline line = LineOf(files);
    EXPECT_EQ(IsoTime(line.First()), "2026-12-31T23:30:00");
    EXPECT_EQ(IsoTime(line.Last()), "2027-01-01T00:29:00");
    const ExposureFigures f = ComputeFigures(line, 0.03);
    EXPECT_EQ(f.IntervalSeconds, 60);
    EXPECT_NEAR(f.SampledMinutes, 60, kTight);
    EXPECT_NEAR(*f.TwaSampled, (30 * 0.02 + 30 * 0.04) / 60, kTight);
    EXPECT_NEAR(*f.Max15MinAverage, 0.04, kTight);
    EXPECT_NEAR(*f.MinutesAboveLimit, 30, kTight);
    EXPECT_EQ(IsoTime(f.PeakTime), "2027-01-01T00:00:00");
  }
}

// Ten hours from 06:00: two of .010, two of .100, six of .020. The best
// 8-hour window starts at 08:00 and holds the .100 hours and six of .020.
TEST(ReportFigures, OverMoreThanEightHoursTheHighestWindowFromARecord) {
  const ExposureFigures f = FiguresOf({Repeat({2026, 6, 22, 6, 0, 0}, {{120, 0.01}, {120, 0.1}, {360, 0.02}})}, 0.05);
  EXPECT_NEAR(*f.Twa8h, (120 * 0.1 + 360 * 0.02) / 480, kTight);  // 0.04, not 20.4 / 480
  EXPECT_NEAR(*f.TwaSampled, (120 * 0.01 + 120 * 0.1 + 360 * 0.02) / 600, kTight);
  EXPECT_NEAR(*f.Max15MinAverage, 0.1, kTight);
  EXPECT_NEAR(*f.MinutesAboveLimit, 120, kTight);
}

TEST(ReportFigures, ShortAndEmptySurveys) {
  // One record: no interval is known, so it stands for no time.
  const ExposureFigures one = FiguresOf({{RecordAt(0.03, {2026, 6, 22, 9, 0, 0})}}, 0.05);
  EXPECT_EQ(one.Readings, 1);
  EXPECT_EQ(one.IntervalSeconds, 0);
  EXPECT_FALSE(one.TwaSampled);
  EXPECT_FALSE(one.Twa8h);
  EXPECT_NEAR(*one.Peak, 0.03, kTight);
  // Ten minutes: averages, but no 15-minute window inside the span.
  const ExposureFigures ten = FiguresOf({Repeat({2026, 6, 22, 9, 0, 0}, {{10, 0.03}})}, std::nullopt);
  EXPECT_NEAR(*ten.TwaSampled, 0.03, kTight);
  EXPECT_FALSE(ten.Max15MinAverage);
  // Fifteen minutes exactly: the window from the first record fits.
  const ExposureFigures fifteen = FiguresOf({Repeat({2026, 6, 22, 9, 0, 0}, {{15, 0.03}})}, std::nullopt);
  EXPECT_NEAR(*fifteen.Max15MinAverage, 0.03, kTight);
  // Only statuses: nothing was sampled, there is no peak.
  const Moment m{2026, 6, 22, 9, 0, 0};
  const ExposureFigures statuses = FiguresOf({{RecordAt(58, m), RecordAt(58, After(m, 1))}}, 0.05);
  EXPECT_EQ(statuses.Readings, 0);
  EXPECT_EQ(statuses.StatusReadings, 2);
  EXPECT_FALSE(statuses.TwaSampled);
  EXPECT_FALSE(statuses.Peak);
  EXPECT_NEAR(*statuses.MinutesAboveLimit, 0, kTight);
}

// Ninety minutes of .080, all above a limit of .05.
std::vector<DataRecord> NinetyMinutesHigh() { return Repeat({2026, 6, 22, 9, 0, 0}, {{90, 0.08}}); }

std::vector<DataRecord> Minutes(const std::vector<DataRecord>& records, std::size_t from, std::size_t to) {
  return {records.begin() + static_cast<long>(from), records.begin() + static_cast<long>(to)};
}

struct RepeatCase {
  const char* Name;
  std::vector<std::vector<DataRecord>> Files;
  int Dropped;
};
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.Name; }

class ReportRepeats : public ::testing::TestWithParam<RepeatCase> {};

// A record of the same moment and reading as another is the same reading:
// the figures are those of one copy, not a survey whose spacing is 0.
TEST_P(ReportRepeats, CountOnceAndGiveTheFiguresOfOneCopy) {
  const Timeline line = LineOf(GetParam().Files);
  EXPECT_FALSE(line.Conflict);
  EXPECT_EQ(line.DuplicatesDropped, GetParam().Dropped);
  ASSERT_EQ(line.Records.size(), 90u);
  const ExposureFigures f = ComputeFigures(line, 0.05);
  const ExposureFigures one = FiguresOf({NinetyMinutesHigh()}, 0.05);
  EXPECT_EQ(f.Readings, 90);
  EXPECT_EQ(f.IntervalSeconds, 60);
  EXPECT_NEAR(f.SampledMinutes, 90, kTight);
  EXPECT_NEAR(*f.MinutesAboveLimit, 90, kTight);
  EXPECT_NEAR(*f.TwaSampled, 0.08, kTight);
  EXPECT_NEAR(*f.Twa8h, *one.Twa8h, kTight);
  EXPECT_NEAR(*f.Max15MinAverage, 0.08, kTight);
  EXPECT_EQ(IsoTime(line.Last()), "2026-06-22T10:29:00");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRepeats,
    ::testing::Values(RepeatCase{"TheSameFileTwice", {NinetyMinutesHigh(), NinetyMinutesHigh()}, 90},
                      RepeatCase{"OverlappingDownloads",
                                 {Minutes(NinetyMinutesHigh(), 0, 60), Minutes(NinetyMinutesHigh(), 30, 90)},
                                 30},
                      RepeatCase{"OverlappingDownloadsNamedLastFirst",
                                 {Minutes(NinetyMinutesHigh(), 30, 90), Minutes(NinetyMinutesHigh(), 0, 60)},
                                 30},
                      RepeatCase{"ARepeatInOneFile",
                                 {[] {
                                   std::vector<DataRecord> r = NinetyMinutesHigh();
                                   r.insert(r.begin() + 40, r[40]);
                                   return r;
                                 }()},
                                 1}),
    [](const auto& info) { return std::string(info.param.Name); });

// The same moment with two readings: which one is true cannot be told, so
// the first such moment is given with the sets and records that hold it.
TEST(ReportFigures, TheSameMomentWithAnotherReadingIsAConflict) {
  std::vector<DataRecord> other = Minutes(NinetyMinutesHigh(), 50, 60);
  other[3].Value = EncodeReading(0.01);  // 09:53
  const Timeline across = LineOf({NinetyMinutesHigh(), other});
  ASSERT_TRUE(across.Conflict);
  EXPECT_EQ(IsoTime(across.Conflict->Time), "2026-06-22T09:53:00");
  EXPECT_EQ(across.Conflict->FirstSet, 0);
  EXPECT_EQ(across.Conflict->FirstRecord, 54);
  EXPECT_EQ(across.Conflict->SecondSet, 1);
  EXPECT_EQ(across.Conflict->SecondRecord, 4);
  EXPECT_EQ(across.Conflict->Second.Value, EncodeReading(0.01));

  std::vector<DataRecord> one = NinetyMinutesHigh();
  DataRecord again = one[10];
  again.Value = EncodeReading(0.02);
  one.push_back(again);
  const Timeline within = LineOf({one});
  ASSERT_TRUE(within.Conflict);
  EXPECT_EQ(within.Conflict->FirstSet, 0);
  EXPECT_EQ(within.Conflict->SecondSet, 0);
  EXPECT_EQ(within.Conflict->FirstRecord, 11);
  EXPECT_EQ(within.Conflict->SecondRecord, 91);
}

TEST(ReportFigures, TheUnsampledTimeIsTheSpanLessTheSampledTime) {
  // 08:00 to 09:20 is 80 minutes, 58 of them sampled.
  EXPECT_NEAR(FiguresOf({WithGapsAndStatuses()}, 0.05).UnsampledMinutes, 22, kTight);
  EXPECT_NEAR(FiguresOf({TwoHours()}, 0.05).UnsampledMinutes, 0, kTight);
}

TEST(ReportFigures, TheIntervalIsTheMedianSpacing) {
  const Moment m{2026, 6, 22, 9, 0, 0};
  // Spacings 2, 2, 2, 10 and 30 minutes: the median is 2 minutes.
  std::vector<DataRecord> r;
  for (int minute : {0, 2, 4, 6, 16, 46}) r.push_back(RecordAt(0.01, After(m, minute)));
  EXPECT_EQ(LineOf({r}).Interval, 120);
  // An even count takes the mean of the middle two: 2 and 4 minutes.
  r.clear();
  for (int minute : {0, 2, 4, 8, 12}) r.push_back(RecordAt(0.01, After(m, minute)));
  EXPECT_EQ(LineOf({r}).Interval, 180);
}

// The second-by-second reckoning of the definitions, for surveys the hand
// sums above do not cover.
struct OracleCase {
  const char* Name;
  std::vector<std::vector<DataRecord>> Files;
  long Interval;  // 0: the median spacing, reckoned by the test
};
void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.Name; }

long LineSecond(const DataRecord& r) {
  const CalendarDate d = RecordDate(r);
  const ClockTime t = RecordTime(r);
  return DaysFromCivil(d.Year, d.Month, d.Day) * 86400L + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

// Irregular: spacings of 1 to 4 minutes and a status every eleventh record.
std::vector<DataRecord> Irregular() {
  std::vector<DataRecord> r;
  Moment m{2026, 6, 22, 20, 0, 0};
  unsigned seed = 7;
  for (int i = 0; i < 400; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double value = (seed >> 16) % 90 / 1000.0;
    r.push_back(RecordAt(i % 11 == 5 ? 54.0 : value, m));
    m = After(m, i % 7 == 3 ? 4 : 1 + static_cast<int>((seed >> 8) % 2));
  }
  return r;
}

class ReportOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(ReportOracle, FiguresMatchTheSecondBySecondReckoning) {
  const OracleCase& c = GetParam();
  std::vector<test::SecondRecord> seconds;
  for (const auto& file : c.Files)
    for (const DataRecord& r : file) {
      const Level level = StoredLevel(r);
      seconds.push_back({LineSecond(r),
                         level.IsStatus() ? std::nullopt : std::optional<long>(static_cast<std::uint16_t>(r.Value))});
    }
  std::stable_sort(seconds.begin(), seconds.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
  long interval = c.Interval;
  if (interval == 0) {  // the median spacing, reckoned here
    std::vector<long> spacings;
    for (std::size_t i = 1; i < seconds.size(); ++i) spacings.push_back(seconds[i].Time - seconds[i - 1].Time);
    std::sort(spacings.begin(), spacings.end());
    const std::size_t n = spacings.size();
    interval = n % 2 ? spacings[n / 2] : (spacings[n / 2 - 1] + spacings[n / 2]) / 2;
  }
  const test::SecondFigures want = test::FiguresBySecond(seconds, interval);
  const ExposureFigures got = FiguresOf(c.Files, std::nullopt);
  EXPECT_EQ(got.IntervalSeconds, interval);
  EXPECT_NEAR(got.SampledMinutes, want.SampledMinutes, kTight);
  ASSERT_EQ(got.TwaSampled.has_value(), want.TwaSampled.has_value());
  EXPECT_NEAR(*got.TwaSampled, *want.TwaSampled, kTight);
  EXPECT_NEAR(*got.Twa8h, *want.Twa8h, kTight);
  ASSERT_EQ(got.Max15MinAverage.has_value(), want.Max15.has_value());
  if (want.Max15) {
    EXPECT_NEAR(*got.Max15MinAverage, *want.Max15, kTight);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Surveys, ReportOracle,
    ::testing::Values(
        OracleCase{"GapsAndStatuses", {WithGapsAndStatuses()}, 60},
        OracleCase{"TenHours", {Repeat({2026, 6, 22, 6, 0, 0}, {{120, 0.01}, {120, 0.1}, {360, 0.02}})}, 60},
        OracleCase{"AcrossMidnightInTwoFiles",
                   {Repeat({2026, 6, 22, 23, 0, 0}, {{60, 0.03}}), Repeat({2026, 6, 23, 0, 0, 0}, {{45, 0.06}})},
                   60},
        OracleCase{"IrregularOverNineHoursAndMidnight", {Irregular()}, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// The report reads a stored year as vtx-export does, so the same record has
// the same date in both.
TEST(ReportFigures, AStoredYearIsReadAsTheExportReadsIt) {
  for (int year : {1980, 1999, 2005, 2026, 2027, 2028, 2079, 5, 99}) {
    const CalendarDate stored = UnpackDate(PackDate(3, 4, year));
    EXPECT_EQ(ReportYear(stored), ExportYear(stored)) << year;
  }
}

}  // namespace
}  // namespace vtx
