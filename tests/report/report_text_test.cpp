// The texts of the report: its numbers, the JSON object of the figures with
// and without a limit, and file names that are not UTF-8.
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/report/report_fixtures.h"

namespace vtx {
namespace {

using test::EveryMinute;

// Pins the exact texts of the report's figures. The number cases go one by one through
// FigureNumber. The JSON tests build a timeline from records made in memory, hand it to
// ComputeFigures with or without a limit, and give the same timeline and the result to
// FiguresJson, whose object is compared whole or searched for fragments. The last test sends one
// byte string through both JsonString and DisplayText.
struct NumberCase {
  const char* Name;
  double Value;
  const char* Text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase; without it a failure would show the struct's raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.Name; }

class ReportNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReportNumbers, SixDecimalsAtMostAndAZeroBeforeThePoint) {
  EXPECT_EQ(FigureNumber(GetParam().Value), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportNumbers,
    ::testing::Values(NumberCase{"Whole", 120, "120"}, NumberCase{"Zero", 0, "0"}, NumberCase{"Limit", 0.05, "0.05"},
                      NumberCase{"FourPlaces", 0.0425, "0.0425"}, NumberCase{"SixPlaces", 0.010625, "0.010625"},
                      NumberCase{"RoundedAtSix", 1.0 / 3, "0.333333"}, NumberCase{"TinyIsZero", 1e-9, "0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The values sum to 30 x .03 + 15 x .08 + 75 x .04 = 5.1, so the average is .0425 over the 120
// minutes and .010625 over 480. The .08 run starts at 14:30 and fills exactly one 15-minute
// window, which sets the peak, its time and the highest average.
Timeline TwoHours() {
  std::vector<double> values(30, 0.03);
  values.insert(values.end(), 15, 0.08);
  values.insert(values.end(), 75, 0.04);
  std::vector<DataSet> sets;
  sets.push_back(test::SetOf(EveryMinute({2026, 6, 22, 14, 0, 0}, values)));
  return MakeTimeline(sets);
}

TEST(ReportJson, TheLimitAsGivenHoweverSmallOrLarge) {
  const Timeline line = TwoHours();
  // The limit is not rounded to six decimals like a figure, or 1e-9 would read 0. The closing
  // comma in each text makes sure that the number ends there.
  for (const auto& [limit, text] : {std::pair{0.05, R"("limit":0.05,)"}, std::pair{1e-9, R"("limit":1e-09,)"},
                                    std::pair{1e300, R"("limit":1e+300,)"}}) {
    const std::string json = FiguresJson({{"RUN.001"}, "mg/m3"}, line, ComputeFigures(line, limit));
    EXPECT_NE(json.find(text), std::string::npos) << json;
  }
  // The digits are those of the double nearest to 1e30, 34 characters with the point and two
  // decimals.
  EXPECT_EQ(FixedNumber(1e30, 2), "1000000000000000019884624838656.00");  // never cut short
}

TEST(ReportJson, TheFiguresAsOneObject) {
  const Timeline line = TwoHours();
  EXPECT_EQ(FiguresJson({{"RUN.001"}, "mg/m3"}, line, ComputeFigures(line, 0.05)),
            R"({"files":["RUN.001"],"unit":"mg/m3","first":"2026-06-22T14:00:00","last":"2026-06-22T15:59:00",)"
            R"("readings":120,"status_readings":0,"duplicates_dropped":0,"sample_interval_minutes":1,)"
            R"("sampled_minutes":120,"unsampled_minutes":0,)"
            R"("twa_sampled":0.0425,"twa_8h":0.010625,"max_15min_average":0.08,"peak":0.08,)"
            R"("peak_time":"2026-06-22T14:30:00","limit":0.05,"minutes_above_limit":15})");
}

TEST(ReportJson, WithoutALimitTheLimitIsNullAndItsTimeLeftOut) {
  const Timeline line = TwoHours();
  const std::string json = FiguresJson({{"A.001", "A.002"}, "ppm"}, line, ComputeFigures(line, std::nullopt));
  EXPECT_NE(json.find(R"("files":["A.001","A.002"],"unit":"ppm")"), std::string::npos) << json;
  // The brace right after null shows that the limit is then the last member.
  EXPECT_NE(json.find(R"("limit":null})"), std::string::npos) << json;
  EXPECT_EQ(json.find("minutes_above_limit"), std::string::npos) << json;
}

TEST(ReportJson, FiguresThereAreNoneOfAreNull) {
  std::vector<DataSet> sets;
  // A level of 58 counts as a status, not a reading. The two records still span two minutes, which
  // go to the unsampled ones.
  sets.push_back(test::SetOf({test::RecordAt(58, {2026, 6, 22, 9, 0, 0}), test::RecordAt(58, {2026, 6, 22, 9, 1, 0})}));
  const Timeline line = MakeTimeline(sets);
  const std::string json = FiguresJson({{"S.001"}, "mg/m3"}, line, ComputeFigures(line, 0.05));
  for (const char* part :
       {R"("readings":0,"status_readings":2)", R"("sampled_minutes":0,"unsampled_minutes":2,"twa_sampled":null)",
        R"("twa_8h":null,"max_15min_average":null,"peak":null,"peak_time":null)", R"("minutes_above_limit":0})"})
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
}

// One record: no spacing, so no interval, and no figure of it.
TEST(ReportJson, ASingleRecordHasNoSampleInterval) {
  std::vector<DataSet> sets;
  sets.push_back(test::SetOf({test::RecordAt(0.03, {2026, 6, 22, 9, 0, 0})}));
  const Timeline line = MakeTimeline(sets);
  const std::string json = FiguresJson({{"S.001"}, "mg/m3"}, line, ComputeFigures(line, 0.05));
  EXPECT_NE(json.find(R"("readings":1,"status_readings":0,"duplicates_dropped":0,"sample_interval_minutes":null,)"
                      R"("sampled_minutes":0,"unsampled_minutes":0,"twa_sampled":null,)"),
            std::string::npos)
      << json;
}

TEST(ReportJson, NamesThatAreNotUtf8StillGiveValidTexts) {
  // The byte E9 is no valid UTF-8 here and is taken as Latin-1, U+00E9. The control byte 01 is
  // escaped in JSON but shown as U+FFFD in display text, where the quote and backslash stay as
  // they are.
  const std::string name = "R\xE9SULT\x01\"\\.001";
  EXPECT_EQ(JsonString(name), R"("R\u00e9SULT\u0001\"\\.001")");
  EXPECT_EQ(DisplayText(name), "R\xC3\xA9SULT\xEF\xBF\xBD\"\\.001");
  EXPECT_EQ(DisplayText("M\xC3\xBCLL.001"), "M\xC3\xBCLL.001");  // UTF-8 as it is
}

}  // namespace
}  // namespace vtx
