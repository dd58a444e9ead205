// The summary of the side panel: minimum, maximum and mean per summary
// interval, the boundary mark, and status readings standing in.
#include <gtest/gtest.h>

#include "tests/operate/auto_sample_support.h"

namespace vtx {
namespace {

using namespace test;

struct Panel {
  std::string Max, Min, Mean, Mark;
};

// One-minute readings from 14:00 on; the panel as it stands `minutes` later,
// half a minute after that reading was taken.
Panel PanelAfter(const std::string& summary, std::vector<std::string> readings, int minutes) {
  for (const auto& name : DataFiles()) std::filesystem::remove(name);  // no overwrite question
  World w;
  PrepareGraphics(w);
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings(std::move(readings));
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Interval = "1", .Summary = summary, .Period = "hour"});
  w.host.LimitTimeTo(10 + minutes * 60 + 30);
  RunUntilStopped(w);
  return {GraphText(w, 9, 71, 6), GraphText(w, 12, 71, 6), GraphText(w, 15, 71, 6), GraphText(w, 15, 70, 1)};
}

class AutoSampleSummary : public ScenarioTest {};

TEST_F(AutoSampleSummary, FiveMinuteSummariesCloseAtTheFiveMinuteMarks) {
  // 14:00 closes a summary of its own; 14:01 .. 14:05 make the next one.
  const std::vector<std::string> readings = {".100", ".010", ".020", ".030", ".040", ".050", ".070", ".080"};
  struct Case {
    int Minutes;
    Panel Expected;
  } cases[] = {
      {0, {" 0.100", " 0.100", " 0.100", "*"}},
      {1, {" 0.010", " 0.010", " 0.100", " "}},  // a new interval: a new minimum and maximum
      {4, {" 0.040", " 0.010", " 0.100", " "}},
      {5, {" 0.050", " 0.010", " 0.030", "*"}},  // the mean of the five
      {6, {" 0.070", " 0.070", " 0.030", " "}},  // the mark stands for one reading only
      {7, {" 0.080", " 0.070", " 0.030", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Minutes);
    Panel p = PanelAfter("5", readings, c.Minutes);
    EXPECT_EQ(p.Max, c.Expected.Max);
    EXPECT_EQ(p.Min, c.Expected.Min);
    EXPECT_EQ(p.Mean, c.Expected.Mean);
    EXPECT_EQ(p.Mark, c.Expected.Mark);
  }
}

TEST_F(AutoSampleSummary, ContinuousSummaryRunsOverTheWholeRunWithoutAMark) {
  Panel p = PanelAfter("0", {".020", ".010", ".030", ".060", ".050", ".040", ".010", ".020"}, 7);
  EXPECT_EQ(p.Max, " 0.060");
  EXPECT_EQ(p.Min, " 0.010");
  EXPECT_EQ(p.Mean, " 0.030");  // .240 / 8
  EXPECT_EQ(p.Mark, " ");
}

// A status reading stands in as a repeat of the last plotted level: it is
// counted, and it can be the minimum or the maximum like any reading.
struct StandInCase {
  const char* Name;
  const char* Summary;
  std::vector<std::string> Readings;  // one a minute from 14:00
  int Minutes;                        // the panel after the reading of this minute
  Panel Expected;
};

void PrintTo(const StandInCase& c, std::ostream* os) { *os << c.Name; }

class AutoSampleStandIn : public ScenarioTest, public ::testing::WithParamInterface<StandInCase> {};

TEST_P(AutoSampleStandIn, AStatusCountsAsARepeatOfTheLastPlottedLevel) {
  const StandInCase& c = GetParam();
  Panel p = PanelAfter(c.Summary, c.Readings, c.Minutes);
  EXPECT_EQ(p.Max, c.Expected.Max);
  EXPECT_EQ(p.Min, c.Expected.Min);
  EXPECT_EQ(p.Mean, c.Expected.Mean);
  EXPECT_EQ(p.Mark, c.Expected.Mark);
}

// The first three readings are drawn by full redraws (the third one's
// summary comes before its update), so a status among them stands in as 0.
// From then on the last plotted level is that of the latest update; a
// rescale redraw plots nothing of its own.
const std::vector<std::string> kContinuous = {".012", ".024", ".036", "/888", ".048", ".096"};
const std::vector<std::string> kAfterRescale = {".030", ".020", ".010", ".020", ".030", ".040",
                                                ".062", "/888", ".030", ".020", ".060"};
const std::vector<std::string> kStatusOnly = {".100", ".010", ".020", ".030", ".040", ".045",
                                              "/888", "/888", "/888", "/888", "/888"};

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoSampleStandIn,
    ::testing::Values(
        // .108 / 4, .156 / 5, .252 / 6: the status repeats .036.
        StandInCase{"ContinuousAtTheStatus", "0", kContinuous, 3, {" 0.036", " 0.012", " 0.027", " "}},
        StandInCase{"ContinuousAfterTheStatus", "0", kContinuous, 4, {" 0.048", " 0.012", " 0.031", " "}},
        StandInCase{"ContinuousAtTheRescale", "0", kContinuous, 5, {" 0.096", " 0.012", " 0.042", " "}},
        // The status as the second reading of an interval: the first one
        // stays the maximum.
        StandInCase{"SecondOfAnIntervalAsZero", "5", {".100", ".080", "/888"}, 2, {" 0.080", " 0.000", " 0.100", " "}},
        // 14:06 .062 is drawn by a rescale redraw; 14:07 repeats the .040 of
        // the 14:05 update.
        StandInCase{"SecondOfAnIntervalAfterARescale", "5", kAfterRescale, 7, {" 0.062", " 0.040", " 0.024", " "}},
        StandInCase{"MeanOfThatInterval", "5", kAfterRescale, 10, {" 0.062", " 0.020", " 0.042", "*"}},
        // An interval of status readings only repeats the 14:05 level.
        StandInCase{"AnIntervalOfStatusReadingsOnly", "5", kStatusOnly, 10, {" 0.045", " 0.045", " 0.045", "*"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AutoSampleSummary, AStatusAmongTheFirstReadingsCountsAsZero) {
  // Before the graph has drawn a point the stand-in level is 0: it becomes
  // the minimum and counts in the mean.
  Panel p = PanelAfter("0", {".020", "/888", ".040"}, 2);
  EXPECT_EQ(p.Max, " 0.040");
  EXPECT_EQ(p.Min, " 0.000");
  EXPECT_EQ(p.Mean, " 0.020");  // .060 / 3
  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_DOUBLE_EQ(records[1].Value, 54);  // stored as its status code
}

}  // namespace
}  // namespace vtx
