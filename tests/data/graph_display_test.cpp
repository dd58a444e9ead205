// The graph of a stored data set: what it finds in the data (largest value,
// display period, sample interval, start date), and the screen it draws on
// EGA, CGA and Hercules, read back as pixels and text cells.
#include "data/graph_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/context.h"
#include "records/scale.h"
#include "tests/operate/graph_text.h"
#include "tests/support/graphics_card_names.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"

namespace vtx {
namespace {

using test::ScenarioTest;
using test::World;

struct Rec {
  double Value;
  int Month, Day, Hour, Minute;
  int Year = 1996;
};

DataSet SetOf(const std::vector<Rec>& recs) {
  DataSet set(FilesMenuCapacity);
  for (const Rec& r : recs) {
    DataRecord& d = set.Records[static_cast<std::size_t>(++set.Count)];
    d = RecordOf(Level(r.Value), {r.Month, r.Day, r.Year}, {r.Hour, r.Minute, 0});
  }
  return set;
}

// Readings every `step` minutes on 03/14/96 from h:m, n of them.
std::vector<Rec> Every(int step, int n, int hour, int minute, double value = 0.02) {
  std::vector<Rec> recs;
  for (int i = 0; i < n; ++i) {
    const int m = hour * 60 + minute + i * step;
    recs.push_back({value, 3, 14 + m / 1440, (m / 60) % 24, m % 60});
  }
  return recs;
}

const char* PeriodName(DisplayPeriod p) {
  switch (p) {
    case DisplayPeriod::Hour: return "HOUR";
    case DisplayPeriod::Day: return "DAY";
    case DisplayPeriod::Week: return "WEEK";
    case DisplayPeriod::Survey: return "SURV";
  }
  return "?";
}

struct FactsCase {
  const char* Name;
  std::vector<Rec> Records;
  const char* Period;
  int Interval;
};
void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.Name; }

class StoredGraphFacts_ : public ::testing::TestWithParam<FactsCase> {};

TEST_P(StoredGraphFacts_, PeriodAndSampleInterval) {
  const FactsCase& c = GetParam();
  const DataSet set = SetOf(c.Records);
  const StoredGraphFacts facts = FindGraphFacts(set, set.Count);
  EXPECT_STREQ(PeriodName(facts.Period), c.Period);
  EXPECT_EQ(facts.SampleInterval, c.Interval);
}

std::vector<Rec> With(std::vector<Rec> recs, const Rec& more, bool first = false) {
  if (first) recs.insert(recs.begin(), more);
  else recs.push_back(more);
  return recs;
}

const FactsCase kFactsCases[] = {
    {"EveryFiveMinutesWithinTheHour", Every(5, 12, 10, 0), "HOUR", 5},
    {"OneMoreAtElevenTurnsItIntoDay", With(Every(5, 12, 10, 0), {0.02, 3, 14, 11, 0}), "DAY", 5},
    // 11:00 - 10:50 is negative: records 1 and 2 decide.
    {"EveryTenMinutesFrom1040", Every(10, 6, 10, 40), "DAY", 10},
    {"AnHourApartGivesSixty", Every(60, 4, 10, 0), "DAY", 60},
    {"ADayChangeGivesWeek", Every(60, 30, 10, 0), "WEEK", 60},
    // Record 1 on the day before takes no part in the period test.
    {"RecordOneTheDayBeforeIsNotCompared", With(Every(30, 8, 9, 0), {0.02, 3, 13, 23, 50}, true), "DAY", 30},
    {"OneRecordCountsTheMissingAsMidnight", Every(5, 1, 10, 40), "HOUR", 60},
    {"TwoRecords", Every(10, 2, 10, 40), "HOUR", 10},
};
INSTANTIATE_TEST_SUITE_P(Data, StoredGraphFacts_, ::testing::ValuesIn(kFactsCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StoredGraphFacts, LargestValueAndStartDate) {
  struct Case {
    const char* Name;
    std::vector<Rec> Records;
    float Largest;
    CalendarDate Start;
    int Days;
  };
  const Case cases[] = {
      {"StatusCountsAsZero", {{0.03, 2, 5, 10, 0}, {64, 2, 5, 10, 5}, {0.05, 2, 5, 10, 10}}, 0.05f, {2, 5, 1996}, 29},
      {"OnlyStatuses", {{54, 2, 5, 10, 0, 1997}, {58, 2, 5, 10, 5, 1997}}, 0, {2, 5, 1997}, 28},
      {"April", {{12.5, 4, 30, 10, 0}}, 12.5f, {4, 30, 1996}, 30},
      {"December", {{0, 12, 31, 10, 0}}, 0, {12, 31, 1996}, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const DataSet set = SetOf(c.Records);
    const StoredGraphFacts facts = FindGraphFacts(set, set.Count);
    EXPECT_FLOAT_EQ(facts.Largest, c.Largest);
    EXPECT_EQ(facts.StartDate, c.Start);
    EXPECT_EQ(facts.DaysInStartMonth, c.Days);
  }
}

// --- the screen -------------------------------------------------------------

const char* const kAdapters[] = {"EGA", "CGA", "HGC"};

struct GraphWorld {
  explicit GraphWorld(const std::string& adapter) {
    w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
    w.ctx.GraphicsAdapter = test::GraphicsCardNamed(adapter);
    w.ctx.config.Instrument = InstrumentModel::Ppm548;
    layout = StoredGraphLayout(w.ctx.GraphicsAdapter);
    DrawBackgroundScreen(w.ctx);
  }
  // Draws and leaves the graph on screen (the keys run out at its wait).
  void Show(const std::vector<Rec>& recs) {
    set = SetOf(recs);
    EXPECT_THROW(ShowDataGraph(w.ctx, set, "DATA.001"), test::ScriptEnded);
  }
  int Px(int x, int y) const { return w.ctx.graphics.Point(x, y); }
  std::string Text(int row, int from = 1, int to = 80) const { return test::GraphText(w, row, from, to - from + 1); }
  int Y(float v) const {
    return ValueToY(v, ChooseScale(FindGraphFacts(set, set.Count).Largest).LabelStep, layout.PlotTop,
                    layout.CellHeight);
  }
  int Curve() const { return layout.Colors ? 2 : 1; }
  // Lit pixels strictly inside the plot area (off the axes).
  std::vector<std::pair<int, int>> PlotPixels() const {
    std::vector<std::pair<int, int>> lit;
    for (int y = layout.PlotTop; y < layout.Bottom(); ++y)
      for (int x = layout.PlotLeft + 1; x < w.ctx.graphics.Width(); ++x)
        if (Px(x, y) > 0 && x < 69 * layout.CellWidth) lit.emplace_back(x, y);
    return lit;
  }

  World w;
  GraphLayout layout;
  DataSet set{FilesMenuCapacity};
};

// A row of text cells with texts placed at columns.
std::string Placed(std::vector<std::pair<int, std::string>> texts) {
  std::string row(80, ' ');
  for (auto& [col, text] : texts) row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  return row;
}

class StoredGraph : public ScenarioTest {};

TEST_F(StoredGraph, ModeAndPaletteOfTheAdapter) {
  struct Case {
    const char* Adapter;
    GraphicsMode Mode;
    int Left, Top, Right, Bottom;
  };
  for (Case c :
       {Case{"EGA", GraphicsMode::Ega, 74, 21, 554, 301}, Case{"VGA", GraphicsMode::Ega, 74, 21, 554, 301},
        Case{"CGA", GraphicsMode::Cga, 74, 12, 554, 172}, Case{"HGC", GraphicsMode::Hercules, 83, 21, 623, 301}}) {
    SCOPED_TRACE(c.Adapter);
    GraphWorld g(c.Adapter);
    g.Show(Every(5, 3, 10, 0));
    EXPECT_EQ(g.w.ctx.graphics.Mode(), c.Mode);
    EXPECT_EQ(g.layout.Colors, c.Mode == GraphicsMode::Ega);
    if (c.Mode == GraphicsMode::Ega) {
      EXPECT_EQ(g.w.ctx.graphics.PaletteEntry(0), 63);
      EXPECT_EQ(g.w.ctx.graphics.PaletteEntry(1), 9);
      EXPECT_EQ(g.w.ctx.graphics.PaletteEntry(2), 44);
    }
    // The axes end at the corners of the plot area.
    EXPECT_EQ(g.Px(c.Left, c.Top), 1);
    EXPECT_EQ(g.Px(c.Left, c.Top - 1), 0);
    EXPECT_EQ(g.Px(c.Left, c.Bottom), 1);
    EXPECT_EQ(g.Px(c.Right, c.Bottom), 1);
    EXPECT_EQ(g.Px(c.Right + 1, c.Bottom), 0);
    EXPECT_EQ(g.Px(c.Left - 5, c.Top), 1);  // the top scale tick
    EXPECT_EQ(g.Px(c.Left - 6, c.Top), 0);
  }
}

TEST_F(StoredGraph, TextsAroundThePlot) {
  for (const char* adapter : kAdapters) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    g.Show(Every(5, 12, 10, 0, 0.062));
    // "DATA.001 on 03/14/96  " is 22 long: from column 30.
    EXPECT_EQ(g.Text(1), Placed({{4, "  ppm  "}, {30, "DATA.001 on 03/14/96"}}));  // "Wait" gone
    EXPECT_EQ(g.Text(16, 71, 76), "Sample");
    EXPECT_EQ(g.Text(17, 71, 79), "Interval:");
    EXPECT_EQ(g.Text(18, 72, 78), " 5  min");
    EXPECT_EQ(g.Text(24), Placed({{37, "Minutes"}}));
    EXPECT_EQ(g.Text(25, 1, 79), Placed({{27, "<ESC>= Done | P= Print Graph"}}).substr(0, 79));
    // The scale of 0.062: labels .010 to .100 at column 5.
    EXPECT_EQ(g.Text(2, 5, 8), ".100");
    EXPECT_EQ(g.Text(20, 5, 8), ".010");
    EXPECT_EQ(g.Text(22, 5, 8), " 0  ");
    EXPECT_EQ(g.Text(2, 1, 4), "    ");
  }
}

TEST_F(StoredGraph, TimeAxisByThePeriodFoundInTheData) {
  struct Case {
    const char* Name;
    std::vector<Rec> Records;
    std::string Row23;
    const char* Title;
    int TitleColumn;
    const char* Header;
    int HeaderColumn;
  };
  const Case cases[] = {
      {"Hour", Every(5, 12, 10, 0), "         0    5   10   15   20   25   30   35   40   45   50   55   60          ",
       "Minutes", 37, "DATA.001 on 03/14/96  ", 30},
      {"Day", Every(5, 13, 10, 0), "         0    2    4    6    8   10   12   14   16   18   20   22   24          ",
       "Hour", 39, "DATA.001 on 03/14/96  ", 30},
      // Starting on the 29th of a 30-day month: the day numbers wrap.
      {"WeekWrapsAtTheMonthEnd",
       {{0.02, 4, 29, 10, 0}, {0.02, 4, 29, 22, 0}, {0.02, 4, 30, 10, 0}, {0.02, 5, 1, 10, 0}},
       Placed({{9, "29"}, {18, "30"}, {27, "1"}, {36, "2"}, {44, "3"}, {53, "4"}, {61, "5"}, {70, "6"}}),
       "Date",
       39,
       "DATA.001 Starting: 04/29/96  ",
       26},
  };
  for (const Case& c : cases) {
    for (const char* adapter : kAdapters) {
      SCOPED_TRACE(std::string(c.Name) + " " + adapter);
      GraphWorld g(adapter);
      g.Show(c.Records);
      EXPECT_EQ(g.Text(23), c.Row23);
      EXPECT_EQ(g.Text(24), Placed({{c.TitleColumn, c.Title}}));
      const std::string header = c.Header;
      EXPECT_EQ(g.Text(1, c.HeaderColumn - 1, c.HeaderColumn + static_cast<int>(header.size()) - 1), " " + header);
    }
  }
}

// The plot of a status splits the curve: nothing across the gap.
TEST_F(StoredGraph, AStatusRecordSplitsTheCurve) {
  for (const char* adapter : kAdapters) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    g.Show({{0.01, 3, 14, 14, 0},
            {0.02, 3, 14, 14, 5},
            {64, 3, 14, 14, 10},
            {0.03, 3, 14, 14, 15},
            {0.04, 3, 14, 14, 20}});
    const GraphLayout& l = g.layout;
    const int x0 = l.PlotLeft, x5 = l.PlotLeft + 5 * l.CellWidth, x15 = l.PlotLeft + 15 * l.CellWidth,
              x20 = l.PlotLeft + 20 * l.CellWidth;
    EXPECT_EQ(g.Px(x0, g.Y(0.01f)), g.Curve());
    EXPECT_EQ(g.Px(x5, g.Y(0.02f)), g.Curve());
    EXPECT_EQ(g.Px(x15, g.Y(0.03f)), g.Curve());
    EXPECT_EQ(g.Px(x20, g.Y(0.04f)), g.Curve());
    std::set<int> columns;
    for (auto [x, y] : g.PlotPixels()) {
      columns.insert(x);
      EXPECT_TRUE((x > x0 && x <= x5) || (x >= x15 && x <= x20)) << x << "," << y;
      EXPECT_EQ(g.Px(x, y), g.Curve()) << x << "," << y;
    }
    EXPECT_EQ(static_cast<int>(columns.size()), (x5 - x0) + (x20 - x15 + 1));
  }
}

// The scale follows the largest reading: exactly 0.05 takes the scale of
// 0.1; statuses only, the scale of 0.05.
TEST_F(StoredGraph, ScaleOfTheLargestReading) {
  struct Case {
    const char* Name;
    std::vector<Rec> Records;
    std::string Top, Bottom;
  };
  const Case cases[] = {
      {"FiveHundredths", {{0.05, 3, 14, 10, 0}, {0.01, 3, 14, 10, 5}}, ".100", ".010"},
      {"OnlyStatuses", {{54, 3, 14, 10, 0}, {64, 3, 14, 10, 5}}, ".050", ".005"},
      {"ThirtyFive", {{35, 3, 14, 10, 0}, {58, 3, 14, 10, 5}}, "50.0", " 5.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GraphWorld g("EGA");
    g.Show(c.Records);
    EXPECT_EQ(g.Text(2, 5, 8), c.Top);
    EXPECT_EQ(g.Text(20, 5, 8), c.Bottom);
  }
}

// Record 1 on the day before lies near the right end of a "DAY" axis; the
// curve runs back from it. A "WEEK" set longer than the axis runs past its
// end, clipped by the screen.
TEST_F(StoredGraph, PointsPastTheAxis) {
  {
    GraphWorld g("EGA");
    g.Show({{0.02, 3, 13, 23, 50}, {0.02, 3, 14, 9, 0}, {0.02, 3, 14, 10, 0}, {0.02, 3, 14, 11, 0}});
    EXPECT_EQ(g.Text(24, 39, 42), "Hour");
    const int y = g.Y(0.02f);
    EXPECT_EQ(g.Px(74 + 476, y), 2);  // 23:50 of 24 hours of 480 pixels
    EXPECT_EQ(g.Px(74 + 180, y), 2);
    EXPECT_EQ(g.Px(74 + 300, y), 2);  // the line back between them
  }
  {
    GraphWorld g("EGA");
    std::vector<Rec> recs;
    for (int day = 1; day <= 20; ++day) recs.push_back({0.02, 3, day, 12, 0});
    g.Show(recs);
    const int y = g.Y(0.02f);
    EXPECT_EQ(g.Px(74 + 34, y), 2);                                 // half a day in
    EXPECT_EQ(g.Px(639, y), 2);                                     // the curve runs on to the screen edge
    EXPECT_EQ(g.Text(1, 26, 54), "DATA.001 Starting: 03/01/96  ");  // and the title stands
  }
}

TEST_F(StoredGraph, EscGoesBackToTheTextScreen) {
  GraphWorld g("EGA");
  SetColors(g.w.ctx, 14, 2);
  g.w.host.Press(Key::Ascii('x'));
  g.w.host.Press(Key::Extended(scan::Down));
  g.w.host.Press(Key::Ascii('p'));
  // After the printout: during it, ESC would halt the printing instead.
  g.w.host.PressEsc(1.0);
  g.set = SetOf(Every(5, 3, 10, 0));
  ShowDataGraph(g.w.ctx, g.set, "DATA.001");
  EXPECT_FALSE(g.w.printer.Bytes().empty()) << "P printed the graph";
  EXPECT_EQ(g.w.ctx.graphics.Mode(), GraphicsMode::Text);
  EXPECT_EQ(g.w.Row(1, 21, 59), "Vantor Communications Interface Program");
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(g.w.Row(r), std::string(80, '\xB1')) << r;
  EXPECT_EQ(g.w.ctx.screen.CurrentColors, (ColorPair{14, 2}));
}

TEST_F(StoredGraph, WithoutAGraphicsCardOnlyTheNotice) {
  GraphWorld g("none");
  std::vector<std::string> shown;
  g.w.host.OnWait([&] { shown.push_back(g.w.Row(11)); });
  g.w.host.Press(Key::Ascii(' '), 1);
  g.set = SetOf(Every(5, 3, 10, 0));
  ShowDataGraph(g.w.ctx, g.set, "DATA.001");
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& row) {
    return row.find("\xBA No Graphics Card Present \xBA") != std::string::npos;
  }));
  EXPECT_EQ(g.w.ctx.graphics.Mode(), GraphicsMode::Text);
  EXPECT_EQ(g.w.Row(11), std::string(80, '\xB1'));  // the box is gone
  EXPECT_EQ(std::count_if(g.w.host.Tones().begin(), g.w.host.Tones().end(),
                          [](const test::ToneRecord& t) { return t.Freq == 500; }),
            2);
}

}  // namespace
}  // namespace vtx
