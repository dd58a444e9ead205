/*
 * Draws the live sampling graph on virtual graphics cards and checks the outcome pixel by pixel
 * and text cell by text cell. A GraphWorld enters the graph screen for an adapter; a test then
 * changes the settings or the run state, adds records, calls Draw for a full redraw or Update for
 * one new reading, and reads back lit pixels, colours and text. Redraw and update place a reading
 * by different rounding, so they have their own tables of expected positions. The scale comes from
 * the drawing, so a value's expected y can be asked for only after Draw.
 */
#include "operate/live_graph.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "records/scale.h"
#include "tests/operate/graph_text.h"
#include "tests/support/graphics_card_names.h"
#include "tests/support/world.h"
#include "util/date_codec.h"

namespace vtx {
namespace {

using test::ScenarioTest;
using test::World;

// The result is unwrapped without a check, so a period name that is not known stops the test with
// an exception instead of drawing some other period.
DisplayPeriod Period(const char* name) { return DisplayPeriodNamed(name).value(); }

// A graph screen on the test doubles, with the run's settings and state at
// hand; records are added by hand.
struct GraphWorld {
  // The mode filter has to be in place before EnterGraphScreen, which sets the mode. Dates are
  // month first: the run starts on 2 January, and DaysInStartMonth is filled in by hand to match.
  // A test that moves StartDate.Day can stay in January without touching it.
  explicit GraphWorld(const std::string& adapter) {
    w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
    EnterGraphScreen(w.ctx, graph, test::GraphicsCardNamed(adapter));
    s.UnitsText = "  ppm  ";
    s.SampleInterval = 5;
    run.FileName = "TEST.001";
    run.StartDate = {1, 2, 2026};
    run.DaysInStartMonth = 31;
  }
  const GraphLayout& L() const { return graph.Layout; }
  // Records count from 1: Count is raised first and is then the index of the new record, so slot 0
  // stays unused. The month is fixed at 1, even for a day meant to lie past the month's end.
  // run.Level is left alone, so added records do not change the scale.
  void Add(double value, int day, int hour, int minute) {
    DataRecord& r = run.Data.Records[static_cast<size_t>(++run.Data.Count)];
    r = RecordOf(Level(value), {1, day, 2026}, {hour, minute, 0});
  }
  void Draw() { DrawLiveGraph(w.ctx, graph, s, run); }
  // The run's latest reading as the run hands it to the update.
  void Update(float value, int dayOffset, int hour, int minute) {
    // Count goes up but no record is written, because the update takes the reading from Level,
    // DayOffset and Latest. A test that redraws afterwards must fill the new slot itself.
    ++run.Data.Count;
    run.Level = value;
    run.DayOffset = dayOffset;
    run.Latest.Time = {hour, minute, 0};
    UpdateLiveGraph(w.ctx, graph, s, run);
  }
  // Pixels count from 0, while the text rows and columns used by Text and CellColors count from 1.
  int Px(int x, int y) const { return w.ctx.graphics.Point(x, y); }
  // Uses the LabelStep of the latest drawing, so call it after Draw; the same value gives another
  // y once the scale has changed.
  int Y(float v) const { return ValueToY(v, graph.LabelStep, L().PlotTop, L().CellHeight); }
  // Text printed on a graphics row, columns from..to (cells without text as blanks).
  std::string Text(int row, int from = 1, int to = 80) const { return test::GraphText(w, row, from, to - from + 1); }
  // The attributes lit inside a text cell.
  std::set<int> CellColors(int row, int col) const {
    // Turns the 1-based cell into its pixel block. With EGA's cells of 8 by 14, row 21, column 72
    // covers x 568 to 575 and y 280 to 293. Background pixels are left out, so a blank cell gives
    // an empty set.
    std::set<int> colors;
    const int cw = L().CellWidth, chh = L().CellHeight;
    for (int y = (row - 1) * chh; y < row * chh; ++y)
      for (int x = (col - 1) * cw; x < col * cw; ++x)
        if (int a = Px(x, y); a > 0) colors.insert(a);
    return colors;
  }
  // Lit pixels strictly inside the plot area (off the axes).
  std::vector<std::pair<int, int>> PlotPixels() const {
    // Leaves out the column of the vertical axis and the row of the time axis, but takes in the
    // top row and the rightmost column. A curve point at x = PlotLeft is therefore not counted,
    // which the expected totals in the tests allow for.
    std::vector<std::pair<int, int>> lit;
    for (int y = L().PlotTop; y < L().Bottom(); ++y)
      for (int x = L().PlotLeft + 1; x <= L().Right(); ++x)
        if (Px(x, y) > 0) lit.emplace_back(x, y);
    return lit;
  }

  World w;
  LiveGraph graph;
  RunSettings s;
  RunState run;
};

// VGA is left out because it enters the same mode as EGA, as the first test checks.
const char* const kAdapters[] = {"EGA", "CGA", "HGC"};

class LiveGraphTest : public ScenarioTest {};

TEST_F(LiveGraphTest, EntersTheModeOfTheAdapterWithTheEgaPalette) {
  struct Case {
    const char* Adapter;
    GraphicsMode Mode;
    int Width;
  };
  for (Case c : {Case{"EGA", GraphicsMode::Ega, 640}, Case{"VGA", GraphicsMode::Ega, 640},
                 Case{"CGA", GraphicsMode::Cga, 640}, Case{"HGC", GraphicsMode::Hercules, 720}}) {
    SCOPED_TRACE(c.Adapter);
    GraphWorld g(c.Adapter);
    EXPECT_EQ(g.w.ctx.graphics.Mode(), c.Mode);
    EXPECT_EQ(g.w.ctx.graphics.Width(), c.Width);
    EXPECT_EQ(g.L().Colors, c.Mode == GraphicsMode::Ega);
    // The palette is checked for the EGA mode alone, and that covers both the EGA and the VGA
    // case.
    if (c.Mode == GraphicsMode::Ega) {
      EXPECT_EQ(g.w.ctx.graphics.PaletteEntry(0), 63);
      EXPECT_EQ(g.w.ctx.graphics.PaletteEntry(1), 9);
      EXPECT_EQ(g.w.ctx.graphics.PaletteEntry(2), 44);
      EXPECT_EQ(g.w.ctx.graphics.PaletteEntry(3), 2);
    }
  }
}

TEST_F(LiveGraphTest, AxesEndAtTheCornersOfThePlotArea) {
  struct Case {
    const char* Adapter;
    int Left, Top, Right, Bottom;
  };
  // The plot is 60 cells wide and 20 high. EGA: 66 + 60 x 8 = 546 and 21 + 20 x 14 = 301; CGA has
  // cells 8 high, so 12 + 160 = 172; Hercules has cells 9 wide, so 73 + 540 = 613.
  for (Case c : {Case{"EGA", 66, 21, 546, 301}, Case{"CGA", 66, 12, 546, 172}, Case{"HGC", 73, 21, 613, 301}}) {
    SCOPED_TRACE(c.Adapter);
    GraphWorld g(c.Adapter);
    g.s.Period = DisplayPeriod::Survey;  // no ticks below the axis
    g.Draw();
    EXPECT_EQ(g.Px(c.Left, c.Top), 1);
    EXPECT_EQ(g.Px(c.Left, (c.Top + c.Bottom) / 2), 1);
    EXPECT_EQ(g.Px(c.Left, c.Top - 1), 0);
    EXPECT_EQ(g.Px(c.Left, c.Bottom), 1);
    EXPECT_EQ(g.Px(c.Left, c.Bottom + 1), 0);
    EXPECT_EQ(g.Px((c.Left + c.Right) / 2, c.Bottom), 1);
    EXPECT_EQ(g.Px(c.Right, c.Bottom), 1);
    EXPECT_EQ(g.Px(c.Right + 1, c.Bottom), 0);
    // Just above the right end of the time axis the screen is dark: the plot has no frame on its
    // right side.
    EXPECT_EQ(g.Px(c.Right, c.Bottom - 1), 0);
  }
}

// The x of every tick below the time axis, and that each is INT(CellHeight/4) long.
TEST_F(LiveGraphTest, TimeAxisTicksStandAtTheirTimes) {
  struct Case {
    const char* Adapter;
    const char* Period;
    std::vector<int> FirstTicks;  // from k = 0
    int Count;
    int Length;
  };
  const Case cases[] = {
      {"EGA", "HOUR", {66, 74, 82, 90}, 61, 3},
      {"CGA", "HOUR", {66, 74, 82, 90}, 61, 2},
      {"HGC", "HOUR", {73, 82, 91, 100}, 61, 3},
      {"EGA", "DAY", {66, 86, 106, 126}, 25, 3},
      // 540 / 24 = 22.5 pixels a division: 95.5 and 140.5 go to the even pixel.
      {"HGC", "DAY", {73, 96, 118, 140, 163}, 25, 3},
      // 480 / 7 and 540 / 7 pixels a day: each tick on the nearest pixel.
      {"EGA", "WEEK", {66, 135, 203, 272, 340, 409, 477, 546}, 8, 3},
      {"CGA", "WEEK", {66, 135, 203, 272, 340, 409, 477, 546}, 8, 2},
      {"HGC", "WEEK", {73, 150, 227, 304, 382, 459, 536, 613}, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Adapter) + " " + c.Period);
    GraphWorld g(c.Adapter);
    g.s.Period = Period(c.Period);
    g.Draw();
    const int bottom = g.L().Bottom();
    std::vector<int> ticks;
    // Goes on to the screen's edge, not just to the end of the axis, so that a tick too many on
    // the right is found as well.
    for (int x = g.L().PlotLeft; x < g.w.ctx.graphics.Width(); ++x)
      if (g.Px(x, bottom + 1) > 0) {
        ticks.push_back(x);
        EXPECT_EQ(g.Px(x, bottom + c.Length), 1) << "x " << x;
        EXPECT_EQ(g.Px(x, bottom + c.Length + 1), 0) << "x " << x;
      }
    // Has to be an ASSERT: the next line steps FirstTicks.size() places into ticks, which would
    // run past the end if too few were found.
    ASSERT_EQ(static_cast<int>(ticks.size()), c.Count);
    EXPECT_EQ(std::vector<int>(ticks.begin(), ticks.begin() + static_cast<long>(c.FirstTicks.size())), c.FirstTicks);
    EXPECT_EQ(ticks.back(), g.L().Right());
  }
}

TEST_F(LiveGraphTest, TimeAxisLabelsAndTitles) {
  // Labels from column round(k x 60 / D) + 8 as printed numbers (a blank
  // before the digits), one column further left from 10 on.
  struct Case {
    const char* Period;
    int StartDay;
    std::string Row23;  // columns 1 to 80
    std::string Title;
    int TitleColumn;
  };
  // In the WEEK row the start day is 30 and the month has 31 days, so the third label is 1. Label
  // k = 1 falls at round(8.57) + 8 = 17, less one for two digits: a blank in column 16 and "31" in
  // 17 and 18. Label k = 2 falls at 17 + 8 = 25, with its digit in column 26.
  const Case cases[] = {
      {"HOUR", 2, "        0    5   10   15   20   25   30   35   40   45   50   55   60           ", "Minutes", 37},
      {"DAY", 2, "        0    2    4    6    8   10   12   14   16   18   20   22   24           ", "Hours", 38},
      {"WEEK", 30, "       30       31       1        2       3        4       5        6           ", "Date", 39},
      {"SURV", 2, std::string(80, ' '), "Samples", 37},
  };
  for (const Case& c : cases) {
    for (const char* adapter : kAdapters) {
      SCOPED_TRACE(std::string(c.Period) + " " + adapter);
      GraphWorld g(adapter);
      g.s.Period = Period(c.Period);
      g.run.StartDate.Day = c.StartDay;
      g.Draw();
      EXPECT_EQ(g.Text(23), c.Row23);
      EXPECT_EQ(g.Text(24, c.TitleColumn, c.TitleColumn + static_cast<int>(c.Title.size()) - 1), c.Title);
      // The part of the row before the title must be blank, so a title printed too far left fails
      // even if its end happens to match.
      EXPECT_EQ(g.Text(24, 1, c.TitleColumn - 1), std::string(static_cast<size_t>(c.TitleColumn - 1), ' '));
    }
  }
}

TEST_F(LiveGraphTest, SurveyHasNoTicks) {
  for (const char* adapter : kAdapters) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    g.s.Period = DisplayPeriod::Survey;
    g.Draw();
    for (int x = g.L().PlotLeft; x < g.w.ctx.graphics.Width(); ++x) EXPECT_EQ(g.Px(x, g.L().Bottom() + 1), 0) << x;
  }
}

// Full scale is chosen from run.Level, which is why it is set before Draw. The labels go down in
// tenths of it, one on every second row: 0.062 does not fit under .05, so the scale goes to .1,
// with .100 on row 2, .090 on row 4, .010 on row 20 and 0 on row 22.
TEST_F(LiveGraphTest, ScaleLabelsFollowTheLatestValue) {
  struct Case {
    float Value;
    float FullScale;
    std::string Top, Second, Bottom;  // rows 2, 4 and 20, columns 4-7
  };
  const Case cases[] = {
      {0, 0.05f, ".050", ".045", ".005"},
      {0.062f, 0.1f, ".100", ".090", ".010"},
      {35, 50, "50.0", "45.0", " 5.0"},
  };
  for (const Case& c : cases) {
    for (const char* adapter : kAdapters) {
      SCOPED_TRACE(std::string(adapter) + " " + std::to_string(c.Value));
      GraphWorld g(adapter);
      g.run.Level = c.Value;
      g.Draw();
      EXPECT_FLOAT_EQ(g.graph.FullScale, c.FullScale);
      EXPECT_EQ(g.Text(2, 4, 7), c.Top);
      EXPECT_EQ(g.Text(4, 4, 7), c.Second);
      EXPECT_EQ(g.Text(20, 4, 7), c.Bottom);
      EXPECT_EQ(g.Text(22, 4, 7), " 0  ");
      // The rows between the labels stay blank across the whole label area, units column included.
      for (int row = 3; row <= 21; row += 2) EXPECT_EQ(g.Text(row, 1, 8), std::string(8, ' ')) << row;
    }
  }
}

TEST_F(LiveGraphTest, VerticalTicksEveryTwoTextRows) {
  for (const char* adapter : kAdapters) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    g.s.Period = DisplayPeriod::Survey;
    g.Draw();
    const GraphLayout& l = g.L();
    int ticks = 0;
    // Looks along the column just left of the axis, where a tick shows as a lit pixel. The ticks
    // are five pixels long, and ten divisions need eleven of them: on EGA from y = 21 to 301 in
    // steps of 28.
    for (int y = 0; y < g.w.ctx.graphics.Height(); ++y)
      if (g.Px(l.PlotLeft - 1, y) > 0) {
        ++ticks;
        EXPECT_EQ((y - l.PlotTop) % (2 * l.CellHeight), 0) << y;
        EXPECT_EQ(g.Px(l.PlotLeft - 5, y), 1) << y;
        EXPECT_EQ(g.Px(l.PlotLeft - 6, y), 0) << y;
      }
    EXPECT_EQ(ticks, 11);
  }
}

TEST_F(LiveGraphTest, AlarmLineAtTheLevelWhileBelowFullScale) {
  struct Case {
    bool Checking;
    float Level;
    bool Line;
    std::string Text;  // row 21 from column 72
  };
  // The level in run.Level is 0, so full scale is 0.05. A level equal to full scale gets no line,
  // but the side panel still shows it.
  const Case cases[] = {
      {true, 0.02f, true, " 0.020"},
      {true, 0.05f, false, " 0.050"},  // at FullScale
      {true, 0.3f, false, " 0.300"},
      {false, 0.02f, false, " none "},
  };
  for (const Case& c : cases) {
    for (const char* adapter : kAdapters) {
      SCOPED_TRACE(std::string(adapter) + " " + std::to_string(c.Level) + (c.Checking ? " on" : " off"));
      GraphWorld g(adapter);
      g.s.AlarmChecking = c.Checking;
      g.s.AlarmLevel = c.Level;
      g.Draw();
      EXPECT_EQ(g.Text(21, 72, 77), c.Text);
      auto lit = g.PlotPixels();
      if (!c.Line) {
        EXPECT_TRUE(lit.empty());
        continue;
      }
      const int y = g.Y(c.Level);
      // Four divisions of two text rows make eight cell heights; on EGA that is y = 301 - 112 =
      // 189.
      EXPECT_EQ(y, g.L().Bottom() - 8 * g.L().CellHeight);  // 0.02 is 4 divisions of 0.005
      // The line runs from PlotLeft to Right inclusive, but PlotPixels leaves out the axis column,
      // so the count is one less than the line's length.
      EXPECT_EQ(static_cast<int>(lit.size()), g.L().Right() - g.L().PlotLeft);
      for (auto [x, ly] : lit) EXPECT_EQ(ly, y);
      EXPECT_EQ(g.Px(g.L().PlotLeft, y), g.L().Colors ? 2 : 1);  // from the axis on
      EXPECT_EQ(g.Px(g.L().Right(), y), g.L().Colors ? 2 : 1);
      EXPECT_EQ(g.Px(g.L().Right() + 1, y), 0);
    }
  }
}

// A reading stored as a status code is not drawn and breaks the curve.
TEST_F(LiveGraphTest, RedrawDrawsTheStoredReadingsWithGapsAtStatusRecords) {
  for (const char* adapter : kAdapters) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    // The values stay below 0.05, the full scale for a Level of 0, so that all the points fall
    // inside the plot.
    g.Add(0.01, 2, 14, 0);
    g.Add(0.02, 2, 14, 5);
    g.Add(64, 2, 14, 10);  // "Data Not Received"
    g.Add(0.03, 2, 14, 15);
    g.Add(0.04, 2, 14, 20);
    g.Draw();
    const GraphLayout& l = g.L();
    const int curve = l.Colors ? 2 : 1;
    const int x0 = l.PlotLeft, x5 = l.PlotLeft + 5 * l.CellWidth, x15 = l.PlotLeft + 15 * l.CellWidth,
              x20 = l.PlotLeft + 20 * l.CellWidth;
    EXPECT_EQ(g.Px(x0, g.Y(0.01f)), curve);
    EXPECT_EQ(g.Px(x5, g.Y(0.02f)), curve);
    EXPECT_EQ(g.Px(x15, g.Y(0.03f)), curve);
    EXPECT_EQ(g.Px(x20, g.Y(0.04f)), curve);
    // Lines within each piece, nothing across the gap, nothing past its end.
    std::set<int> columns;
    for (auto [x, y] : g.PlotPixels()) {
      columns.insert(x);
      EXPECT_TRUE((x > x0 && x <= x5) || (x >= x15 && x <= x20)) << x << "," << y;
    }
    // The first piece begins on the axis, which PlotPixels does not count, so it gives x5 - x0
    // columns; the second counts both its ends. On EGA that is 40 + 41 = 81.
    EXPECT_EQ(static_cast<int>(columns.size()), (x5 - x0) + (x20 - x15 + 1));
    EXPECT_EQ(g.Px(x15 - 1, g.Y(0.03f)), 0);
  }
}

// The full redraw rounds a position down before it adds PlotLeft; positions
// that fall on a whole pixel stay on it.
TEST_F(LiveGraphTest, RedrawPlacesReadingsByDateAndTime) {
  struct Case {
    const char* Adapter;
    const char* Period;
    int StartDay, Day, Hour, Minute;
    int X;
  };
  // In a week on EGA a minute is 480 / 10080 = 1/21 pixel, so 21 minutes make exactly one; a
  // product a hair below 1 must not drop to 0. The case with start day 30 and day 1 keeps month 1
  // in its record, and is still expected two days after the start: 2.25 x 68.57 = 154.28, rounded
  // down to 154.
  const Case cases[] = {
      {"EGA", "HOUR", 2, 2, 14, 37, 66 + 37 * 8}, {"HGC", "HOUR", 2, 2, 14, 60 - 1, 73 + 59 * 9},
      {"EGA", "DAY", 2, 2, 5, 30, 66 + 110},      {"EGA", "DAY", 2, 2, 0, 9, 66 + 3},  // 20 x 0.15
      {"HGC", "DAY", 2, 2, 1, 0, 73 + 22},                                             // 22.5 rounds down
      {"EGA", "WEEK", 2, 3, 0, 0, 66 + 68},                                            // 480 / 7 = 68.57
      {"EGA", "WEEK", 2, 2, 0, 21, 66 + 1},                                            // exactly one pixel
      {"EGA", "WEEK", 30, 1, 6, 0, 66 + 154},    // 2.25 days on, past the month end
      {"CGA", "WEEK", 30, 31, 12, 0, 66 + 102},  // 1.5 days
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Adapter) + " " + c.Period + " " + std::to_string(c.X));
    GraphWorld g(c.Adapter);
    g.s.Period = Period(c.Period);
    g.run.StartDate.Day = c.StartDay;
    g.Add(0.02, c.Day, c.Hour, c.Minute);
    g.Draw();
    auto lit = g.PlotPixels();
    // A lone reading is a single pixel. None of the cases falls on the axis itself, where
    // PlotPixels would miss it.
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0], std::make_pair(c.X, g.Y(0.02f)));
  }
}

// The update does not round down before the addition.
TEST_F(LiveGraphTest, UpdateDrawsALineFromTheLastPoint) {
  struct Case {
    const char* Adapter;
    const char* Period;
    int DayOffset, Hour, Minute;
    int X;
  };
  // The Hercules case has a DayOffset of 3, yet stands at three hours: the offset moves a point in
  // the week display but not in the day display.
  const Case cases[] = {
      {"EGA", "HOUR", 0, 14, 10, 66 + 80},
      {"EGA", "WEEK", 1, 0, 0, 66 + 69},  // round(68.57)
      {"HGC", "DAY", 3, 3, 0, 140},       // 73 + 67.5 rounds to even
      {"CGA", "DAY", 0, 2, 10, 66 + 43},  // 43.33
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Adapter) + " " + c.Period);
    GraphWorld g(c.Adapter);
    g.s.Period = Period(c.Period);
    // Both records fall at x = PlotLeft, so the line of the update starts there, at the height of
    // the second one, 0.03.
    g.Add(0.01, 2, 0, 0);
    g.Add(0.03, 2, 0, 0);
    g.Draw();
    const int firstX = g.L().PlotLeft, yFrom = g.Y(0.03f);
    g.Update(0.02f, c.DayOffset, c.Hour, c.Minute);
    const int curve = g.L().Colors ? 2 : 1;
    EXPECT_EQ(g.Px(c.X, g.Y(0.02f)), curve);
    EXPECT_EQ(g.Px(c.X + 1, g.Y(0.02f)), 0);
    // The middle of a slanting line depends on how its steps are rounded, so the pixel to the
    // right or the one below will do as well. In the first case the middle is at x = (66 + 146) /
    // 2 = 106.
    EXPECT_EQ(g.Px((firstX + c.X) / 2, (yFrom + g.Y(0.02f)) / 2) > 0 ||
                  g.Px((firstX + c.X) / 2 + 1, (yFrom + g.Y(0.02f)) / 2) > 0 ||
                  g.Px((firstX + c.X) / 2, (yFrom + g.Y(0.02f)) / 2 + 1) > 0,
              true);
    EXPECT_FLOAT_EQ(g.graph.LastPlottedValue, 0.02f);
  }
}

TEST_F(LiveGraphTest, UpdateAfterAStatusStartsWithASinglePoint) {
  GraphWorld g("EGA");
  g.Add(0.01, 2, 14, 0);
  g.Add(0.01, 2, 14, 5);
  g.Draw();
  const size_t before = g.PlotPixels().size();
  g.Update(64, 0, 14, 10);  // a status handed over as it is: nothing drawn
  EXPECT_EQ(g.PlotPixels().size(), before);
  // The status is kept as the last value, although nothing was plotted for it; the next reading
  // must then start a new piece.
  EXPECT_FLOAT_EQ(g.graph.LastPlottedValue, 64);
  g.Update(0.04f, 0, 14, 15);
  EXPECT_EQ(g.PlotPixels().size(), before + 1);
  EXPECT_EQ(g.Px(66 + 15 * 8, g.Y(0.04f)), 2);
  g.Update(0.04f, 0, 14, 20);  // and the curve goes on from there
  // Five minutes at 8 pixels each add 40: the level line starts on the point already lit at x =
  // 186 and ends at 226.
  EXPECT_EQ(g.PlotPixels().size(), before + 1 + 40);
}

// Records that are all status codes leave nothing to go on from: the next
// update starts with a point, not with a line from the alarm line's end.
TEST_F(LiveGraphTest, UpdateAfterARedrawWithoutReadingsStartsWithASinglePoint) {
  GraphWorld g("EGA");
  g.s.AlarmChecking = true;
  g.s.AlarmLevel = 0.02f;
  g.Add(58, 2, 14, 0);
  g.Add(58, 2, 14, 5);
  g.Draw();
  // Counted before the update so that the alarm line drops out of the comparison. The new reading
  // is 0.01, off the line at 0.02, so its point adds a pixel instead of covering one.
  const size_t alarmLine = g.PlotPixels().size();
  g.Update(0.01f, 0, 14, 10);
  EXPECT_EQ(g.PlotPixels().size(), alarmLine + 1);
  EXPECT_EQ(g.Px(66 + 80, g.Y(0.01f)), 2);
}

TEST_F(LiveGraphTest, SurveyReadingsStayInsideThePlot) {
  for (const char* adapter : kAdapters) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    g.s.Period = DisplayPeriod::Survey;
    // Adds 1499 records, one short of 1500, so that the update below brings in the last one.
    for (int n = 1; n < 1500; ++n) g.Add(0.02, 2, 0, 0);
    g.Draw();
    const GraphLayout& l = g.L();
    const int y = g.Y(0.02f), curve = l.Colors ? 2 : 1;
    EXPECT_EQ(g.Px(l.PlotLeft, y), curve);  // reading 1 on the axis
    EXPECT_EQ(g.Px(l.PlotLeft + 1, y), curve);
    g.Update(0.02f, 0, 0, 0);  // reading 1500 at the right end of the axis
    EXPECT_EQ(g.Px(l.Right(), y), curve);
    // Update raised Count to 1500 without storing a record, so the slot is filled here with a copy
    // of the one before; otherwise the redraw would read a slot nobody had set.
    g.run.Data.Records[1500] = g.run.Data.Records[1499];
    ASSERT_EQ(g.run.Count(), 1500);
    g.Draw();  // the redraw puts it where the update did
    EXPECT_EQ(g.Px(l.Right(), y), curve);
    // Nothing between the plot and the side panel.
    for (int x = l.Right() + 1; x < 69 * l.CellWidth; ++x) EXPECT_EQ(g.Px(x, y), 0) << x;
    // The 1500 readings share 481 columns on EGA, about three to a column, and at one height they
    // make a single unbroken line; the axis column is again not counted.
    EXPECT_EQ(static_cast<int>(g.PlotPixels().size()), l.Right() - l.PlotLeft);
  }
}

TEST_F(LiveGraphTest, SidePanelTextsAndColours) {
  for (const char* adapter : kAdapters) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    g.s.SummaryInterval = 15;
    g.s.AlarmChecking = true;
    g.s.AlarmLevel = 0.5f;
    g.run.Latest.Decoded.Field = ".062";
    g.run.Maximum = 0.062f;
    g.run.Minimum = 0.01f;
    g.run.Mean = 0.036f;
    g.run.SummaryMark = true;
    // The blank after \xFE ends the hex escape; a hex digit straight after it would be read as
    // part of the code.
    g.run.HeaderText = "TEST.001 \xFE 01-02-2026 \xFE 14:05:00";  // 32 characters
    g.Draw();
    struct Text {
      int Row, Col;
      std::string Text;
      int Color;
    };
    const Text texts[] = {
        {1, 3, "  ppm  ", 1},
        {1, 25, "TEST.001 \xFE 01-02-2026 \xFE 14:05:00", 1},
        {2, 70, "Sample:", 1},
        {3, 71, ".062", 1},
        {5, 70, "Summary", 1},
        {6, 71, " 15  min", 3},
        {8, 70, "Max ppm", 1},
        {9, 71, " 0.062", 3},
        {11, 70, "Min ppm", 1},
        {12, 71, " 0.010", 3},
        {14, 70, "Mean ppm", 1},
        {15, 70, "* 0.036", 3},
        {17, 70, "Interval", 1},
        {18, 71, " 5  min", 1},
        {20, 70, "Alarm:", 1},
        {21, 72, " 0.500", 2},
        {25, 30, "<ESC> to Halt Sampling", 1},
    };
    for (const Text& t : texts) {
      SCOPED_TRACE(t.Text);
      EXPECT_EQ(g.Text(t.Row, t.Col, t.Col + static_cast<int>(t.Text.size()) - 1), t.Text);
      EXPECT_EQ(g.Text(t.Row, t.Col - 1, t.Col - 1), " ");
      // The colour is read at the last character that is not blank, since a blank cell has no lit
      // pixels and would give an empty set. For "  ppm  " from column 3 that is column 7.
      const int last = t.Col + static_cast<int>(t.Text.find_last_not_of(' '));
      EXPECT_EQ(g.CellColors(t.Row, last), std::set<int>{g.L().Colors ? t.Color : 1});
    }
    // The header is centred: (80 - 32) / 2 + 1 = 25. Draw keeps the column for later updates.
    EXPECT_EQ(g.graph.HeaderColumn, Column(25));
  }
}

TEST_F(LiveGraphTest, UpdateRewritesThePanelAndTheHeaderAtItsColumn) {
  for (const char* adapter : kAdapters) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    g.s.SummaryInterval = 0;
    // This header has 24 characters, so Draw centres it at (80 - 24) / 2 + 1 = 29. The update
    // prints the longer one from the same column, up to 60, instead of centring it again, and so
    // covers the old text exactly.
    g.run.HeaderText = "TEST.001 \xFE 01-02-2026 \xFE ";  // before the first reading: centred at 29
    g.run.SummaryMark = true;
    g.Draw();
    EXPECT_EQ(g.Text(6, 71, 80), "continuous");
    EXPECT_EQ(g.Text(21, 72, 77), " none ");
    EXPECT_EQ(g.Text(1, 29, 29), "T");
    g.run.HeaderText = "TEST.001 \xFE 01-02-2026 \xFE 14:05:00";
    g.run.Latest.Decoded.Field = "/DNR";
    g.run.Maximum = 1.5f;
    g.run.Minimum = 0.25f;
    g.run.Mean = 12.125f;
    g.run.SummaryMark = false;
    g.run.AlarmState = true;
    g.Update(0.02f, 0, 14, 5);
    EXPECT_EQ(g.Text(1, 29, 60), "TEST.001 \xFE 01-02-2026 \xFE 14:05:00");
    EXPECT_EQ(g.Text(3, 71, 74), "/DNR");
    EXPECT_EQ(g.Text(9, 71, 76), " 1.500");
    EXPECT_EQ(g.Text(12, 71, 76), " 0.250");
    // Read from column 70, where the summary mark stood: the mark is now blank, and the six
    // characters of 12.125 fill columns 71 to 76.
    EXPECT_EQ(g.Text(15, 70, 76), " 12.125");
    EXPECT_EQ(g.Text(21, 71, 71), "*");
    EXPECT_EQ(g.CellColors(21, 71), std::set<int>{g.L().Colors ? 2 : 1});
    EXPECT_EQ(g.CellColors(9, 76), std::set<int>{g.L().Colors ? 3 : 1});
    EXPECT_EQ(g.CellColors(1, 60), std::set<int>{1});
    // The update prints parts of the panel in other colours and must leave the drawing colour at 1
    // for whatever is drawn next.
    EXPECT_EQ(g.w.ctx.graphics.Color(), 1);
    g.run.AlarmState = false;
    g.Update(0.02f, 0, 14, 10);
    EXPECT_EQ(g.Text(21, 71, 71), " ");
    // The star must be gone down to its last pixel, not just from the text that is read back.
    EXPECT_TRUE(g.CellColors(21, 71).empty());
  }
}

// CGA and Hercules have one foreground: every lit pixel is attribute 1.
TEST_F(LiveGraphTest, NothingInColourOnCgaAndHercules) {
  for (const char* adapter : {"CGA", "HGC"}) {
    SCOPED_TRACE(adapter);
    GraphWorld g(adapter);
    g.s.AlarmChecking = true;
    g.s.AlarmLevel = 0.02f;
    g.run.SummaryMark = true;
    g.Add(0.01, 2, 14, 0);
    g.Add(0.03, 2, 14, 5);
    g.Draw();
    g.run.AlarmState = true;
    g.Update(0.04f, 0, 14, 10);
    std::set<int> colors;
    // Scans the whole screen after a redraw and an update, with the alarm line, the curve and both
    // marks on it. The 0 in the expected set is the background.
    for (int y = 0; y < g.w.ctx.graphics.Height(); ++y)
      for (int x = 0; x < g.w.ctx.graphics.Width(); ++x) colors.insert(g.Px(x, y));
    EXPECT_EQ(colors, (std::set<int>{0, 1}));
  }
}

}  // namespace
}  // namespace vtx
