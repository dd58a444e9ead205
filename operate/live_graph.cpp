#include "operate/live_graph.h"

#include <cmath>

#include "core/context.h"
#include "link/replies.h"
#include "operate/scale.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"
#include "util/number_format.h"

namespace vtx {

namespace {

constexpr int kTextColor = 1, kReadingColor = 2, kSummaryColor = 3;

int RoundEven(double v) { return static_cast<int>(RoundHalfEven(v)); }

std::string MinutesText(int minutes) { return PrintedNumber(minutes) + " min"; }

void Color(Context& ctx, const LiveGraph& g, int attr) { ctx.graphics.SetColor(g.Layout.Colors ? attr : 1); }

int ValueY(const LiveGraph& g, float v) {
  return ValueToY(v, g.LabelStep, g.Layout.PlotTop, g.Layout.CellHeight);
}

// A reading drawn as a single point, or as a line on from the last one; the
// curve goes on from it.
void DrawReading(Context& ctx, LiveGraph& g, int x, int y, bool joinLast) {
  if (joinLast)
    ctx.graphics.Line(g.LastX, g.LastY, x, y, ctx.graphics.Color());
  else
    ctx.graphics.PSet(x, y, ctx.graphics.Color());
  g.HasLastPoint = true;
  g.LastX = x;
  g.LastY = y;
}

void Line(Context& ctx, int x1, int y1, int x2, int y2) { ctx.graphics.Line(x1, y1, x2, y2, ctx.graphics.Color()); }

// A pixel position held as a fraction, so that positions which fall on a
// whole pixel are not pushed one pixel aside by floating-point error.
struct PixelPosition {
  long long Num = 0, Den = 1;  // both >= 0, Den > 0
  int Floor() const { return static_cast<int>(Num / Den); }
  int Rounded() const {  // to the nearest, halves to the even neighbour
    long long q = Num / Den, twice = 2 * (Num % Den);
    if (twice > Den || (twice == Den && q % 2 != 0)) ++q;
    return static_cast<int>(q);
  }
};

// left + whole x part / parts.
PixelPosition Fraction(int left, long long whole, long long part, long long parts) {
  return {left * parts + whole * part, parts};
}

// The x of a time on the axis of a display period: PlotLeft + minutes into
// the axis x plot width / minutes the axis spans.
PixelPosition TimeX(const GraphLayout& l, DisplayPeriod period, int dayOffset, const ClockTime& t) {
  const long long width = 60LL * l.CellWidth;
  switch (period) {
    case DisplayPeriod::Hour: return Fraction(l.PlotLeft, width, t.Minute, 60);
    case DisplayPeriod::Day: return Fraction(l.PlotLeft, width, 60LL * t.Hour + t.Minute, 24 * 60);
    default:  // WEEK; the survey period is placed by reading number
      return Fraction(l.PlotLeft, width, 1440LL * dayOffset + 60LL * t.Hour + t.Minute, 7 * 1440);
  }
}

int SurveyX(const GraphLayout& l, int readingNumber) {
  return Fraction(l.PlotLeft, 60LL * l.CellWidth, readingNumber, kSurveyReadingsAcross).Rounded();
}

// The full redraw rounds a position down before it adds PlotLeft, the
// update rounds the whole sum.
enum class XRounding { Down, Nearest };

// Reading `number` of the current file, taken `dayOffset` days into the run
// at time t, plotted at level v: nothing for a status (false), otherwise a
// point, or a line on from the last point drawn when joinLast.
bool PlotReading(Context& ctx, LiveGraph& g, DisplayPeriod period, int number, int dayOffset, const ClockTime& t,
                 float v, XRounding rounding, bool joinLast) {
  if (v > StatusThreshold) return false;
  int x;
  if (period == DisplayPeriod::Survey) {
    x = SurveyX(g.Layout, number);
  } else {
    PixelPosition at = TimeX(g.Layout, period, dayOffset, t);
    x = rounding == XRounding::Down ? at.Floor() : at.Rounded();
  }
  DrawReading(ctx, g, x, ValueY(g, v), joinLast);
  return true;
}

std::string AxisTitle(DisplayPeriod p) {
  switch (p) {
    case DisplayPeriod::Hour: return "Minutes";
    case DisplayPeriod::Day: return "Hours";
    case DisplayPeriod::Week: return "Date";
    case DisplayPeriod::Survey: return "Samples";
  }
  return "Samples";
}

std::string SummaryText(int summaryInterval) {
  return summaryInterval == 0 ? "continuous" : MinutesText(summaryInterval);
}

void PrintSummaryValues(Context& ctx, const RunState& run) {
  PrintAt(ctx, 15, 70, run.SummaryMark ? "*" : " ");
  PrintAt(ctx, 9, 71, FormatMask(run.Maximum, "##.###"));
  PrintAt(ctx, 12, 71, FormatMask(run.Minimum, "##.###"));
  PrintAt(ctx, 15, 71, FormatMask(run.Mean, "##.###"));
}

// The day of the month at tick k of the "WEEK" axis.
int WeekLabel(const RunState& run, int k) {
  int day = run.StartDate.Day + k;
  return day > run.DaysInStartMonth ? day - run.DaysInStartMonth : day;
}

void DrawTimeAxis(Context& ctx, LiveGraph& g, const RunSettings& s, const RunState& run) {
  const GraphLayout& l = g.Layout;
  const int d = TimeDivisions(s.Period);
  if (d == 0) return;
  const int firstColumn = l.PlotLeft / l.CellWidth;
  for (int k = 0; k <= d; ++k) {
    // The tick stands on the pixel nearest its time (the "WEEK" ticks fall
    // between pixels).
    int x = Fraction(l.PlotLeft, 60LL * l.CellWidth, k, d).Rounded();
    Line(ctx, x, l.Bottom(), x, l.Bottom() + l.CellHeight / 4);
    int label = -1;
    if (s.Period == DisplayPeriod::Hour && k % 5 == 0) label = k;
    if (s.Period == DisplayPeriod::Day && k % 2 == 0) label = k;
    if (s.Period == DisplayPeriod::Week) label = WeekLabel(run, k);
    if (label < 0) continue;
    int column = RoundEven(k * 60.0 / d + firstColumn);
    if (label >= 10) --column;
    PrintAt(ctx, 23, column, PrintedNumber(label));
  }
}

void DrawScale(Context& ctx, LiveGraph& g, float v) {
  const GraphLayout& l = g.Layout;
  ScaleChoice scale = ChooseScale(v);
  g.LabelStep = scale.LabelStep;
  g.LabelFormat = scale.LabelFormat;
  g.FullScale = scale.FullScale;
  const int column = l.PlotLeft / l.CellWidth - 4;
  PrintAt(ctx, 22, column, PrintedNumber(0));
  for (int k = 10; k >= 1; --k) PrintAt(ctx, 22 - 2 * k, column, FormatMask(scale.Label(k), scale.LabelFormat));
  for (int k = 0; k <= 10; ++k) {
    int y = l.PlotTop + 2 * k * l.CellHeight;
    Line(ctx, l.PlotLeft - 5, y, l.PlotLeft, y);
  }
}

}  // namespace

int TimeDivisions(DisplayPeriod p) {
  switch (p) {
    case DisplayPeriod::Hour: return 60;
    case DisplayPeriod::Day: return 24;
    case DisplayPeriod::Week: return 7;
    case DisplayPeriod::Survey: return 0;
  }
  return 0;
}

GraphLayout LayoutFor(GraphicsCard adapter) {
  if (adapter == GraphicsCard::Cga) return GraphLayout{GraphicsMode::Cga, 66, 8, 12, 8, false};
  if (adapter == GraphicsCard::Hgc) return GraphLayout{GraphicsMode::Hercules, 73, 9, 21, 14, false};
  return GraphLayout{GraphicsMode::Ega, 66, 8, 21, 14, true};
}

void EnterGraphScreen(Context& ctx, LiveGraph& graph, GraphicsCard adapter) {
  graph.Layout = LayoutFor(adapter);
  ctx.graphics.SetMode(graph.Layout.Mode);
  if (graph.Layout.Colors) {
    ctx.graphics.SetPalette(0, 63);
    ctx.graphics.SetPalette(1, 9);
    ctx.graphics.SetPalette(2, 44);
    ctx.graphics.SetPalette(3, 2);
  }
  ctx.graphics.SetColor(kTextColor);
}

void DrawLiveGraph(Context& ctx, LiveGraph& g, const RunSettings& s, const RunState& run) {
  const GraphLayout& l = g.Layout;
  ClearScreen(ctx);
  g.HasLastPoint = false;
  Color(ctx, g, kTextColor);
  g.HeaderColumn = CentredColumn(static_cast<int>(run.HeaderText.size()));
  PrintAt(ctx, 1, g.HeaderColumn, run.HeaderText);
  const std::string title = AxisTitle(s.Period);
  PrintAt(ctx, 24, CentredColumn(static_cast<int>(title.size())), title);
  PrintAt(ctx, 1, 3, s.UnitsText);
  const std::string units = UnitsWithoutBlanks(s.UnitsText);
  PrintAt(ctx, 2, 70, "Sample:");
  PrintAt(ctx, 3, 71, run.Latest.Decoded.Field);
  PrintAt(ctx, 5, 70, "Summary");
  PrintAt(ctx, 8, 70, "Max " + units);
  PrintAt(ctx, 11, 70, "Min " + units);
  PrintAt(ctx, 14, 70, "Mean " + units);
  PrintAt(ctx, 17, 70, "Interval");
  PrintAt(ctx, 18, 71, MinutesText(s.SampleInterval));
  PrintAt(ctx, 20, 70, "Alarm:");
  Color(ctx, g, kSummaryColor);
  PrintAt(ctx, 6, 71, SummaryText(s.SummaryInterval));
  PrintSummaryValues(ctx, run);
  Color(ctx, g, kReadingColor);
  PrintAt(ctx, 21, 72, s.AlarmChecking ? FormatMask(s.AlarmLevel, "##.###") : " none");
  Color(ctx, g, kTextColor);
  ShowMessage(ctx, "<ESC> to Halt Sampling");
  Line(ctx, l.PlotLeft, l.PlotTop, l.PlotLeft, l.Bottom());
  Line(ctx, l.PlotLeft, l.Bottom(), l.Right(), l.Bottom());
  DrawTimeAxis(ctx, g, s, run);
  DrawScale(ctx, g, run.Level);
  Color(ctx, g, kReadingColor);
  if (s.AlarmChecking && s.AlarmLevel < g.FullScale) {
    int y = ValueY(g, s.AlarmLevel);
    Line(ctx, l.PlotLeft, y, l.Right(), y);
  }
  // A status record is not drawn and breaks the curve.
  bool previousDrawn = false;
  for (int n = 1; n <= run.Count(); ++n) {
    const DataRecord& r = run.Data.Records[static_cast<size_t>(n)];
    const int dayOffset = DayOffsetFrom(run, UnpackDate(static_cast<PackedDate>(r.Date)));
    previousDrawn = PlotReading(ctx, g, s.Period, n, dayOffset, UnpackTime(static_cast<PackedTime>(r.Time)),
                                static_cast<float>(DecodeReading(r.Value)), XRounding::Down, previousDrawn);
  }
  Color(ctx, g, kTextColor);
}

void UpdateLiveGraph(Context& ctx, LiveGraph& g, const RunSettings& s, const RunState& run) {
  Color(ctx, g, kTextColor);
  PrintAt(ctx, 3, 71, run.Latest.Decoded.Field);
  PrintAt(ctx, 1, g.HeaderColumn, run.HeaderText);
  Color(ctx, g, kSummaryColor);
  PrintSummaryValues(ctx, run);
  Color(ctx, g, kReadingColor);
  PrintAt(ctx, 21, 71, run.AlarmState ? "*" : " ");
  // The curve goes on from the last point drawn, unless the last level
  // plotted was a status; with no point drawn since the redraw (all of its
  // records status codes) a line would start from wherever the axes left off.
  const float v = run.Level;
  PlotReading(ctx, g, s.Period, run.Count(), run.DayOffset, run.Latest.Time, v, XRounding::Nearest,
              g.LastPlottedValue <= StatusThreshold && g.HasLastPoint);
  g.LastPlottedValue = v;
  Color(ctx, g, kTextColor);
}

}  // namespace vtx
