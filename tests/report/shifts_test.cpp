// The figures of each shift, worked out by hand on a survey of three days
// of one-minute readings with shifts of 08:00+8 and the limits TWA .025,
// STEL .075 and ceiling .1.
#include "report/shifts.h"

#include <gtest/gtest.h>

#include "tests/report/report_fixtures.h"

namespace vtx {
namespace {

using test::After;
using test::EveryMinute;
using test::Moment;
using test::RecordAt;
using test::SetOf;

std::vector<DataRecord> Concat(std::initializer_list<std::vector<DataRecord>> parts) {
  std::vector<DataRecord> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

std::vector<double> Repeat(std::initializer_list<std::pair<int, double>> runs) {
  std::vector<double> values;
  for (const auto& [count, value] : runs) values.insert(values.end(), static_cast<std::size_t>(count), value);
  return values;
}

// Day 1 runs half a minute off the shift's start: .09 from 07:00:30 to
// 07:59:30 and from 16:00:30, .03 in between, so the readings on either
// side of the shift stand 30 s inside it. Day 2: .01 with .08 from 10:00 to
// 10:19, one STEL excursion. Day 3: .01 with .13 at 12:00 and 12:01, over
// the ceiling and five times the TWA limit. A reading of .5 at 02:00 of day
// 2 falls in no shift.
std::vector<DataRecord> ThreeDays() {
  return Concat({EveryMinute({2026, 6, 22, 7, 0, 30}, Repeat({{60, 0.09}, {480, 0.03}, {60, 0.09}})),
                 {RecordAt(0.5, {2026, 6, 23, 2, 0, 0})},
                 EveryMinute({2026, 6, 23, 8, 0, 0}, Repeat({{120, 0.01}, {20, 0.08}, {340, 0.01}})),
                 EveryMinute({2026, 6, 24, 8, 0, 0}, Repeat({{240, 0.01}, {2, 0.13}, {238, 0.01}}))});
}

SurveyLimits Limits(const std::string& shift) {
  SurveyLimits l;
  l.Twa = 0.025;
  l.Stel = 0.075;
  l.Ceiling = 0.1;
  l.Shift = ParseShift(shift);
  return l;
}

std::vector<ShiftFigures> ShiftsOf(const std::vector<DataRecord>& records, const SurveyLimits& limits) {
  return ComputeShifts(MakeTimeline({SetOf(records)}), limits);
}

TEST(ReportShifts, ThreeDaysAgainstEachLimit) {
  const auto shifts = ShiftsOf(ThreeDays(), Limits("08:00+8"));
  ASSERT_EQ(shifts.size(), 3u);
  const ShiftFigures &over = shifts[0], &stel = shifts[1], &ceiling = shifts[2];
  EXPECT_EQ(IsoTime(over.Start), "2026-06-22T08:00:00");
  EXPECT_EQ(IsoTime(over.End), "2026-06-22T16:00:00");
  EXPECT_EQ(IsoTime(ceiling.Start), "2026-06-24T08:00:00");

  // (30 s x .09 + (479 min + 30 s) x .03) / 8 h
  EXPECT_DOUBLE_EQ(over.SampledMinutes, 480);
  EXPECT_DOUBLE_EQ(over.TwaShift, 0.0300625);
  EXPECT_DOUBLE_EQ(*over.Max15MinAverage, 0.03);  // no window starts at a record before the shift
  EXPECT_DOUBLE_EQ(*over.Peak, 0.03);
  EXPECT_EQ(IsoTime(over.PeakTime), "2026-06-22T08:00:30");
  EXPECT_EQ(*over.StelExcursions, 0);
  EXPECT_DOUBLE_EQ(*over.MinutesAtOrAboveCeiling, 0);
  EXPECT_DOUBLE_EQ(*over.MinutesAtOrAbove3xTwa, 0.5);  // the .09 of 07:59:30, clipped
  EXPECT_EQ(*over.ReadingsAtOrAbove5xTwa, 0);

  // The windows from 09:59 to 10:06 hold 1130 to 1200 thousandths x minutes,
  // at or above 1125: one run.
  EXPECT_DOUBLE_EQ(stel.TwaShift, 6.2 / 480);
  EXPECT_DOUBLE_EQ(*stel.Max15MinAverage, 0.08);
  EXPECT_EQ(*stel.StelExcursions, 1);
  EXPECT_FALSE(stel.StelShortestGapMinutes);
  EXPECT_DOUBLE_EQ(*stel.MinutesAtOrAbove3xTwa, 20);
  EXPECT_DOUBLE_EQ(*stel.Peak, 0.08);  // not the .5 of 02:00

  EXPECT_DOUBLE_EQ(ceiling.TwaShift, 0.0105);
  EXPECT_DOUBLE_EQ(*ceiling.Max15MinAverage, 0.026);
  EXPECT_EQ(*ceiling.StelExcursions, 0);
  EXPECT_DOUBLE_EQ(*ceiling.MinutesAtOrAboveCeiling, 2);
  EXPECT_DOUBLE_EQ(*ceiling.MinutesAtOrAbove3xTwa, 2);
  EXPECT_EQ(*ceiling.ReadingsAtOrAbove5xTwa, 2);
  EXPECT_EQ(IsoTime(ceiling.PeakTime), "2026-06-24T12:00:00");

  auto verdicts = [](const ShiftFigures& s) {
    return std::string(VerdictText(s.TwaVerdict)) + " " + VerdictText(s.StelVerdict) + " " +
           VerdictText(s.CeilingVerdict) + " " + VerdictText(s.ExcursionVerdict);
  };
  EXPECT_EQ(verdicts(over), "fail pass pass pass");
  EXPECT_EQ(verdicts(stel), "pass fail pass pass");
  EXPECT_EQ(verdicts(ceiling), "pass pass fail fail");
}

TEST(ReportShifts, WithoutLimitsEveryVerdictIsNotApplicableAndTheCountsAreLeftOut) {
  SurveyLimits none;
  none.Shift = ParseShift("08:00+8");
  const auto shifts = ShiftsOf(ThreeDays(), none);
  ASSERT_EQ(shifts.size(), 3u);
  for (const ShiftFigures& s : shifts) {
    EXPECT_EQ(s.TwaVerdict, Verdict::NotApplicable);
    EXPECT_EQ(s.StelVerdict, Verdict::NotApplicable);
    EXPECT_EQ(s.CeilingVerdict, Verdict::NotApplicable);
    EXPECT_EQ(s.ExcursionVerdict, Verdict::NotApplicable);
    EXPECT_FALSE(s.StelExcursions || s.MinutesAtOrAboveCeiling || s.MinutesAtOrAbove3xTwa);
  }
  EXPECT_DOUBLE_EQ(shifts[0].TwaShift, 0.0300625);  // the figures do not depend on a limit
}

// A ten-hour shift from 07:00 takes in all of day 1 but the last reading's
// second half minute.
TEST(ReportShifts, TenHourShiftsAverageOverTenHours) {
  const auto shifts = ShiftsOf(ThreeDays(), Limits("07:00+10"));
  ASSERT_EQ(shifts.size(), 3u);
  EXPECT_DOUBLE_EQ(shifts[0].SampledMinutes, 599.5);
  EXPECT_DOUBLE_EQ(shifts[0].TwaShift, 1509.3 / 36000);
  EXPECT_DOUBLE_EQ(*shifts[0].MinutesAtOrAbove3xTwa, 119.5);
  EXPECT_EQ(shifts[0].ExcursionVerdict, Verdict::Fail);  // over 30 minutes at 3 x the TWA limit
  EXPECT_DOUBLE_EQ(*shifts[0].Peak, 0.09);
  EXPECT_EQ(IsoTime(shifts[0].PeakTime), "2026-06-22T07:00:30");
}

// Over calendar days a run of .08 across midnight makes one excursion in
// each day: a window is counted only where it lies whole in its shift. The
// next day's second run starts its first window 37 minutes after the end
// of the first run's last window (00:07 + 15 min).
TEST(ReportShifts, AnExcursionAcrossMidnightCountsInEachDayWithTheGapBetweenRuns) {
  const auto records =
      EveryMinute({2026, 6, 22, 23, 0, 0}, Repeat({{40, 0.01}, {41, 0.08}, {39, 0.01}, {20, 0.08}, {60, 0.01}}));
  SurveyLimits l;
  l.Stel = 0.075;
  const auto shifts = ShiftsOf(records, l);
  ASSERT_EQ(shifts.size(), 2u);
  EXPECT_EQ(IsoTime(shifts[0].Start), "2026-06-22T00:00:00");
  EXPECT_EQ(IsoTime(shifts[0].End), "2026-06-23T00:00:00");
  EXPECT_EQ(*shifts[0].StelExcursions, 1);
  EXPECT_FALSE(shifts[0].StelShortestGapMinutes);
  EXPECT_EQ(*shifts[1].StelExcursions, 2);
  EXPECT_DOUBLE_EQ(*shifts[1].StelShortestGapMinutes, 37);
  EXPECT_EQ(shifts[1].StelVerdict, Verdict::Fail);
}

// A shift that holds only a status record is listed: nothing was sampled.
TEST(ReportShifts, AShiftOfOnlyAStatusHasNoPeakAndNothingSampled) {
  auto records = EveryMinute({2026, 6, 22, 9, 0, 0}, Repeat({{30, 0.02}}));
  records.push_back(RecordOf(Level(Status::LowBattery), {6, 23, 2026}, {9, 0, 0}));
  const auto shifts = ShiftsOf(records, Limits("08:00+8"));
  ASSERT_EQ(shifts.size(), 2u);
  EXPECT_DOUBLE_EQ(shifts[1].SampledMinutes, 0);
  EXPECT_DOUBLE_EQ(shifts[1].TwaShift, 0);
  EXPECT_FALSE(shifts[1].Peak);
  EXPECT_EQ(shifts[1].TwaVerdict, Verdict::Pass);
}

struct ShiftTextCase {
  const char* Text;
  bool Valid;
};
void PrintTo(const ShiftTextCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }
class ReportShiftText : public ::testing::TestWithParam<ShiftTextCase> {};

TEST_P(ReportShiftText, ReadsOnlyAStartAndWholeHoursFromOneToADay) {
  const auto shift = ParseShift(GetParam().Text);
  EXPECT_EQ(shift.has_value(), GetParam().Valid);
  if (shift) {
    EXPECT_EQ(ShiftText(*shift), GetParam().Text);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportShiftText,
                         ::testing::Values(ShiftTextCase{"08:00+8", true}, ShiftTextCase{"00:00+24", true},
                                           ShiftTextCase{"23:59+1", true}, ShiftTextCase{"08:00+0", false},
                                           ShiftTextCase{"08:00+25", false}, ShiftTextCase{"24:00+8", false},
                                           ShiftTextCase{"08:60+8", false}, ShiftTextCase{"8:00+8", false},
                                           ShiftTextCase{"08:00+8.5", false}, ShiftTextCase{"08:00+-8", false},
                                           ShiftTextCase{"08:00", false}),
                         [](const auto& info) {
                           std::string name;
                           for (const char* c = info.param.Text; *c; ++c)
                             name += std::isdigit(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name + (info.param.Valid ? "_valid" : "_refused");
                         });

}  // namespace
}  // namespace vtx
