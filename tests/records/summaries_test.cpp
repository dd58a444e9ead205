// The summaries of the table display, step by step as the display gives
// them, and the text of each table column.
#include "records/summaries.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "util/date_codec.h"

namespace vtx {
namespace {

struct Rec {
  double Value;
  int Hour, Minute, Second = 0;
};

// Fills the set from slot 1, as the count goes up before it serves as the index, and keeps the
// order given. All records get the same date, so after midnight only the time starts again from 0.
DataSet SetOf(const std::vector<Rec>& recs) {
  DataSet set(FilesMenuCapacity);
  for (const Rec& r : recs) {
    DataRecord& d = set.Records[static_cast<std::size_t>(++set.Count)];
    d = RecordOf(Level(r.Value), {3, 14, 1996}, {r.Hour, r.Minute, r.Second});
  }
  return set;
}

// Min, Max and Mean of one line; Mean NoSummary where the line closes no interval.
struct Want {
  float Min, Max, Mean;
};
// The expected values are compared with EXPECT_FLOAT_EQ, so this has to be an ordinary number; a
// NaN would equal nothing, not even itself.
constexpr float kNone = NoSummary;

struct SummaryCase {
  const char* Name;
  int Interval;
  std::vector<Rec> Records;
  std::vector<Want> Lines;
};
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.Name; }

class Summaries : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summaries, FollowTheSteps) {
  const SummaryCase& c = GetParam();
  const DataSet set = SetOf(c.Records);
  const SummaryTable table = ComputeSummaries(set, set.Count, c.Interval);
  // Table lines are numbered from 1 like the records, so the table has one entry more than there
  // are lines. Stopping here on a wrong size also keeps the indexing below in range.
  ASSERT_EQ(table.size(), c.Lines.size() + 1);
  for (std::size_t n = 1; n <= c.Lines.size(); ++n) {
    SCOPED_TRACE("line " + std::to_string(n));
    EXPECT_FLOAT_EQ(table[n].Min, c.Lines[n - 1].Min);
    EXPECT_FLOAT_EQ(table[n].Max, c.Lines[n - 1].Max);
    EXPECT_FLOAT_EQ(table[n].Mean, c.Lines[n - 1].Mean);
  }
}

// The record that lies Interval minutes after the start closes the interval, counts in its mean
// and leaves its own time as the next start. In the second case 10:50 to 11:20 is 30 minutes, so
// the mean is (.2 + .4 + .3 + .1 + .5) / 5 = .3, and 11:30 begins afresh with .6. With interval 0
// nothing begins afresh, and each line covers the records so far. Among the statuses, 10:15 closes
// on (.01 + .03) / 2 = .02, since a status adds neither to the sum nor to the count.
const SummaryCase kSummaryCases[] = {
    // The next interval starts at the record that closed the last one, so
    // 10:30 closes 10:20, 10:25 and 10:30.
    {"Interval15EveryFiveMinutesFrom10",
     15,
     {{.01, 10, 0}, {.02, 10, 5}, {.03, 10, 10}, {.04, 10, 15}, {.05, 10, 20}, {.06, 10, 25}, {.07, 10, 30}},
     {{.01f, .01f, kNone},
      {.01f, .02f, kNone},
      {.01f, .03f, kNone},
      {.01f, .04f, .025f},
      {.05f, .05f, kNone},
      {.05f, .06f, kNone},
      {.05f, .07f, .06f}}},
    {"Interval30SpansTheHour",
     30,
     {{.2, 10, 50}, {.4, 11, 0}, {.3, 11, 10}, {.1, 11, 19}, {.5, 11, 20}, {.6, 11, 30}},
     {{.2f, .2f, kNone}, {.2f, .4f, kNone}, {.2f, .4f, kNone}, {.1f, .4f, kNone}, {.1f, .5f, .3f}, {.6f, .6f, kNone}}},
    {"MinutesCountAcrossMidnight",
     15,
     {{.01, 23, 50}, {.02, 23, 55}, {.03, 0, 0}, {.04, 0, 5}},
     {{.01f, .01f, kNone}, {.01f, .02f, kNone}, {.01f, .03f, kNone}, {.01f, .04f, .025f}}},
    {"Interval0SummarisesFromTheFirstRecord",
     0,
     {{.03, 10, 0}, {.01, 10, 5}, {.05, 10, 10}},
     {{.03f, .03f, .03f}, {.01f, .03f, .02f}, {.01f, .05f, .03f}}},
    {"Interval1ShowsEachReadingsOwnValue",
     1,
     {{.05, 10, 0}, {.02, 10, 1}, {.07, 10, 2}},
     {{.05f, .05f, kNone}, {.02f, .02f, .035f}, {.07f, .07f, .07f}}},
    // Within one minute the interval is not closed, yet each reading sets
    // minimum and maximum afresh.
    {"Interval1WithinAMinuteStillTakesEachReading",
     1,
     {{.05, 10, 0, 0}, {.02, 10, 0, 30}, {.07, 10, 1, 0}},
     {{.05f, .05f, kNone}, {.02f, .02f, kNone}, {.07f, .07f, .047f}}},
    // A status takes no part, but carries the running values and closes
    // the interval; the next interval starts from nothing.
    {"StatusRecordsCarryTheRunningValuesAndCloseAnInterval",
     15,
     {{.01, 10, 0}, {54, 10, 5}, {.03, 10, 10}, {64, 10, 15}, {58, 10, 20}, {.02, 10, 30}},
     {{.01f, .01f, kNone},
      {.01f, .01f, kNone},
      {.01f, .03f, kNone},
      {.01f, .03f, .02f},
      {0, 0, kNone},
      {.02f, .02f, .02f}}},
    {"StatusesBeforeAnyReadingShowZero",
     0,
     {{54, 10, 0}, {.04, 10, 5}, {53, 10, 10}},
     {{0, 0, 0}, {.04f, .04f, .04f}, {.04f, .04f, .04f}}},
    {"TheMeanIsRoundedToThousandths",
     0,
     {{.01, 10, 0}, {.01, 10, 5}, {.02, 10, 10}},
     {{.01f, .01f, .01f}, {.01f, .01f, .01f}, {.01f, .02f, .013f}}},
};
INSTANTIATE_TEST_SUITE_P(Table, Summaries, ::testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SummaryInterval, TypedAnswers) {
  struct Case {
    const char* Typed;
    int Minutes;
  };
  // The number at the front of the text counts and what follows it is dropped; no number or a
  // negative one gives 0, and 60 is the ceiling. Halves go to the even minute, 2.5 to 2 and 3.5 to
  // 4.
  for (Case c : {Case{"15", 15}, Case{" 5", 5}, Case{"75", 60}, Case{"60", 60}, Case{"ab", 0}, Case{"  ", 0},
                 Case{"-5", 0}, Case{"2.5", 2}, Case{"3.5", 4}, Case{"7x", 7}}) {
    EXPECT_EQ(SummaryIntervalFrom(c.Typed), c.Minutes) << '"' << c.Typed << '"';
  }
}

// A number that is not negative has a blank where the sign would stand, and a fraction has no zero
// before its point. One third shows seven digits, and the inexact tail of 0.062f must not appear.
TEST(NumberText, BlankSignPlaceAndShortestForm) {
  struct Case {
    double Value;
    const char* Text;
  };
  for (Case c : {Case{0.062, " .062"}, Case{12.5, " 12.5"}, Case{0, " 0"}, Case{50, " 50"}, Case{0.062f, " .062"},
                 Case{0.025f, " .025"}, Case{-2, "-2"}, Case{1.0 / 3, " .3333333"}}) {
    EXPECT_EQ(NumberText(c.Value), c.Text) << c.Value;
  }
}

// Columns: reading 3-7, time 10-17, date 20-27, Min 30-35, Max 38-43, Mean 46-53, note 54-74.
TEST(FormatDataLine, EveryColumnInItsPlace) {
  struct Case {
    const char* Name;
    std::vector<Rec> Records;
    int Interval;
    int Line;
    std::string Want;
  };
  // Zero reads .000 in the reading's column but 0 in the summaries. In the last case 12.345 with
  // its sign place needs seven characters and the Min column has six, so it becomes 12.35; the
  // Mean column has eight and shows (12.345 + 49.999) / 2 = 31.172 whole.
  const Case cases[] = {
      {"Reading",
       {{.062, 9, 5, 8}},
       0,
       1,
       "   .062  09:05:08  03/14/96   .062    .062    .062                        "},
      {"ZeroShowsThreeDecimals",
       {{0, 14, 30}},
       0,
       1,
       "   .000  14:30:00  03/14/96   0       0       0                           "},
      {"StatusShowsNoReadingAndItsNote",
       {{.01, 10, 0}, {54, 10, 5}},
       0,
       2,
       "         10:05:00  03/14/96   .01     .01     .01      Sensor Saturated   "},
      {"NoSummaryLeavesTheMeanBlank",
       {{1.5, 10, 0}, {12.3, 10, 5}},
       15,
       2,
       "   12.3  10:05:00  03/14/96   1.5     12.3                                "},
      // A value wider than its column (not from the instrument) is rounded to fit.
      {"AWideValueIsRoundedToItsColumn",
       {{12.345, 10, 0}, {49.999, 10, 5}},
       0,
       2,
       "   50    10:05:00  03/14/96   12.35   50      31.172                      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const DataSet set = SetOf(c.Records);
    const std::string line = FormatDataLine(c.Line, set, ComputeSummaries(set, set.Count, c.Interval));
    // The width stays the same where the mean or the note is blank, so the trailing blanks are
    // part of the expected text.
    EXPECT_EQ(line.size(), 74u);
    EXPECT_EQ(line, c.Want);
  }
}

// Both units take up the same seven places, so the headings after them do not move.
TEST(TableHeaderLine, UnitOfTheInstrument) {
  EXPECT_EQ(TableHeaderLine(InstrumentModel::Ppm548),
            "   ppm     Time      Date     Min.    Max.    Mean           Note     ");
  EXPECT_EQ(TableHeaderLine(InstrumentModel::MgM3_726),
            "  mg/m3    Time      Date     Min.    Max.    Mean           Note     ");
}

// What follows the last full stop is replaced whatever its length, and earlier stops stay; a name
// without one gets .PRN added.
TEST(PrnFileName, CutAtTheLastFullStop) {
  struct Case {
    const char* Data;
    const char* Prn;
  };
  for (Case c : {Case{"DATA.001", "DATA.PRN"}, Case{"REPORT.1A", "REPORT.PRN"}, Case{"X.9", "X.PRN"},
                 Case{"A.B.001", "A.B.PRN"}, Case{"NOEXT", "NOEXT.PRN"}}) {
    EXPECT_EQ(PrnFileName(c.Data), c.Prn) << c.Data;
  }
}

}  // namespace
}  // namespace vtx
