// When a sampling run draws its graph screen afresh instead of updating it:
// a reading above the full scale, and the survey period's 100th and 1000th
// readings. A full redraw chooses the vertical scale from the latest
// reading, an update keeps the labels it finds, so the labels tell the two
// apart.
#include <gtest/gtest.h>

#include "tests/operate/auto_sample_support.h"

namespace vtx {
namespace {

using namespace test;

class AutoSampleRedraw : public ScenarioTest {};

// The top and the bottom label of the vertical scale (rows 2 and 20).
struct Labels {
  std::string Top, Bottom;
  bool operator==(const Labels&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Labels& l) { return os << l.Top << " .. " << l.Bottom; }

Labels ScaleLabels(const World& w) { return {GraphText(w, 2, 4, 4), GraphText(w, 20, 4, 4)}; }

// One-minute readings from 14:00; the labels as they stand half a minute
// after each of the readings numbered in `after` (1-based).
std::vector<Labels> LabelsAfter(const std::string& period, std::vector<std::string> readings,
                                const std::vector<int>& after) {
  for (const auto& name : DataFiles()) std::filesystem::remove(name);  // no overwrite question
  World w;
  PrepareGraphics(w);
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings(std::move(readings));
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Interval = "1", .Summary = "0", .Period = period});
  std::vector<Labels> seen(after.size());
  std::size_t next = 0;
  // Looks at the screen at the first wait past each moment.
  w.host.AddWakeSource([&] {
    while (next < after.size() && w.host.Elapsed() >= 10 + (after[next] - 1) * 60.0 + 30) seen[next++] = ScaleLabels(w);
    return kNever;
  });
  w.host.LimitTimeTo(10 + (after.back() - 1) * 60.0 + 40);
  RunUntilStopped(w);
  EXPECT_EQ(next, after.size());
  return seen;
}

const Labels kTo050 = {".050", ".005"};
const Labels kTo100 = {".100", ".010"};

TEST_F(AutoSampleRedraw, AReadingAboveTheFullScaleRedrawsWithTheScaleItNeeds) {
  // The first two readings are drawn by full redraws anyway; the third is an
  // update unless it leaves the plot area.
  EXPECT_EQ(LabelsAfter("hour", {".030", ".030", ".062", ".020"}, {2, 3, 4}),
            (std::vector<Labels>{kTo050, kTo100, kTo100}));
  EXPECT_EQ(LabelsAfter("hour", {".030", ".030", ".040"}, {3}), std::vector<Labels>{kTo050});
}

TEST_F(AutoSampleRedraw, SurveyRedrawsAtThe100thAnd1000thReading) {
  // .080 at the second and at the 101st reading sets the .100 scale; the
  // low readings after them are updates that keep it, until the redraws at
  // the 100th and the 1000th bring the scale back down to .050.
  std::vector<std::string> readings(1000, ".010");
  readings[0] = readings[1] = readings[100] = ".080";
  EXPECT_EQ(LabelsAfter("surv", readings, {99, 100, 101, 999, 1000}),
            (std::vector<Labels>{kTo100, kTo050, kTo100, kTo100, kTo050}));
}

}  // namespace
}  // namespace vtx
