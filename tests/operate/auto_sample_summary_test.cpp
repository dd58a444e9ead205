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

TEST_F(AutoSampleSummary, AStatusAmongTheFirstReadingsCountsAsZero) {
  // Before the graph has drawn a point the stand-in level is 0: it becomes
  // the minimum but adds nothing to the mean.
  Panel p = PanelAfter("0", {".020", "/888", ".040"}, 2);
  EXPECT_EQ(p.Max, " 0.040");
  EXPECT_EQ(p.Min, " 0.000");
  EXPECT_EQ(p.Mean, " 0.030");
  auto records = ReadRecords("RUN.001");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_DOUBLE_EQ(records[1].Value, 54);  // stored as its status code
}

TEST_F(AutoSampleSummary, AnIntervalOfStatusReadingsOnlyKeepsTheLastMean) {
  Panel p = PanelAfter("5", {".100", "/888", "/888", "/888", "/888", "/888"}, 5);
  EXPECT_EQ(p.Mean, " 0.100");
  EXPECT_EQ(p.Mark, "*");
}

}  // namespace
}  // namespace vtx
