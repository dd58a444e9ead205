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
PixelPosition TimeX(const GraphLayout& l, const std::string& period, int dayOffset, int hour, int minute) {
  const long long width = 60LL * l.CellWidth;
  if (period == "HOUR") return Fraction(l.PlotLeft, width, minute, 60);
  if (period == "DAY") return Fraction(l.PlotLeft, width, 60LL * hour + minute, 24 * 60);
  return Fraction(l.PlotLeft, width, 1440LL * dayOffset + 60LL * hour + minute, 7 * 1440);  // "WEEK"
}

int SurveyX(const GraphLayout& l, int readingNumber) {
  return Fraction(l.PlotLeft, 60LL * l.CellWidth, readingNumber, kSurveyReadingsAcross).Rounded();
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
  int day = run.StartDay + k;
  return day > run.DaysInStartMonth ? day - run.DaysInStartMonth : day;
}

void DrawTimeAxis(Context& ctx, LiveGraph& g, const RunSettings& s, const RunState& run) {
  const GraphLayout& l = g.Layout;
  const int d = TimeDivisions(s.DisplayPeriod);
  if (d == 0) return;
  const int firstColumn = l.PlotLeft / l.CellWidth;
  for (int k = 0; k <= d; ++k) {
    // The tick stands on the pixel nearest its time (the "WEEK" ticks fall
    // between pixels).
    int x = Fraction(l.PlotLeft, 60LL * l.CellWidth, k, d).Rounded();
    Line(ctx, x, l.Bottom(), x, l.Bottom() + l.CellHeight / 4);
    int label = -1;
    if (s.DisplayPeriod == "HOUR" && k % 5 == 0) label = k;
    if (s.DisplayPeriod == "DAY" && k % 2 == 0) label = k;
    if (s.DisplayPeriod == "WEEK") label = WeekLabel(run, k);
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

int TimeDivisions(const std::string& p) {
  if (p == "HOUR") return 60;
  if (p == "DAY") return 24;
  if (p == "WEEK") return 7;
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
  const std::string title = s.DisplayPeriod == "HOUR"   ? "Minutes"
                            : s.DisplayPeriod == "DAY"  ? "Hours"
                            : s.DisplayPeriod == "WEEK" ? "Date"
                                                        : "Samples";
  PrintAt(ctx, 24, CentredColumn(static_cast<int>(title.size())), title);
  PrintAt(ctx, 1, 3, s.UnitsText);
  const std::string units = UnitsWithoutBlanks(s.UnitsText);
  PrintAt(ctx, 2, 70, "Sample:");
  PrintAt(ctx, 3, 71, run.ValueField);
  PrintAt(ctx, 5, 70, "Summary");
  PrintAt(ctx, 8, 70, "Max " + units);
  PrintAt(ctx, 11, 70, "Min " + units);
  PrintAt(ctx, 14, 70, "Mean " + units);
  PrintAt(ctx, 17, 70, "Interval");
  PrintAt(ctx, 18, 71, MinutesText(s.SampleInterval));
  PrintAt(ctx, 20, 70, "Alarm:");
  Color(ctx, g, kSummaryColor);
  PrintAt(ctx, 15, 70, run.SummaryMark ? "*" : " ");
  PrintAt(ctx, 6, 71, SummaryText(s.SummaryInterval));
  PrintAt(ctx, 9, 71, FormatMask(run.Maximum, "##.###"));
  PrintAt(ctx, 12, 71, FormatMask(run.Minimum, "##.###"));
  PrintAt(ctx, 15, 71, FormatMask(run.Mean, "##.###"));
  Color(ctx, g, kReadingColor);
  PrintAt(ctx, 21, 72, s.AlarmChecking ? FormatMask(s.AlarmLevel, "##.###") : " none");
  Color(ctx, g, kTextColor);
  ShowMessage(ctx, "<ESC> to Halt Sampling");
  Line(ctx, l.PlotLeft, l.PlotTop, l.PlotLeft, l.Bottom());
  Line(ctx, l.PlotLeft, l.Bottom(), l.Right(), l.Bottom());
  DrawTimeAxis(ctx, g, s, run);
  DrawScale(ctx, g, run.Value);
  Color(ctx, g, kReadingColor);
  if (s.AlarmChecking && s.AlarmLevel < g.FullScale) {
    int y = ValueY(g, s.AlarmLevel);
    Line(ctx, l.PlotLeft, y, l.Right(), y);
  }
  const int d = TimeDivisions(s.DisplayPeriod);
  bool previousDrawn = false;
  for (int n = 1; n <= run.Count(); ++n) {
    const DataRecord& r = run.Data.Records[static_cast<size_t>(n)];
    float v = static_cast<float>(DecodeReading(r.Value));
    if (v > StatusThreshold) {
      previousDrawn = false;
      continue;
    }
    int x;
    if (d == 0) {
      x = SurveyX(l, n);
    } else {
      ClockTime t = UnpackTime(static_cast<std::uint16_t>(r.Time));
      CalendarDate date = UnpackDate(static_cast<std::uint16_t>(r.Date));
      int offset = date.Day - run.StartDay;
      if (offset < 0) offset += run.DaysInStartMonth;
      // The full redraw rounds the position down before adding PlotLeft.
      x = TimeX(l, s.DisplayPeriod, offset, t.Hour, t.Minute).Floor();
    }
    DrawReading(ctx, g, x, ValueY(g, v), previousDrawn);
    previousDrawn = true;
  }
  Color(ctx, g, kTextColor);
}

void UpdateLiveGraph(Context& ctx, LiveGraph& g, const RunSettings& s, const RunState& run) {
  const GraphLayout& l = g.Layout;
  Color(ctx, g, kTextColor);
  PrintAt(ctx, 3, 71, run.ValueField);
  PrintAt(ctx, 1, g.HeaderColumn, run.HeaderText);
  Color(ctx, g, kSummaryColor);
  PrintSummaryValues(ctx, run);
  Color(ctx, g, kReadingColor);
  PrintAt(ctx, 21, 71, run.AlarmState ? "*" : " ");
  const int x = TimeDivisions(s.DisplayPeriod) == 0
                    ? SurveyX(l, run.Count())
                    : TimeX(l, s.DisplayPeriod, run.DayOffset, run.SampleHour, run.SampleMinute).Rounded();
  float v = run.Value;
  if (v <= StatusThreshold) {
    // No reading drawn since the redraw (all of them status records): a line
    // would start from wherever the axes left off.
    DrawReading(ctx, g, x, ValueY(g, v), g.LastPlottedValue <= StatusThreshold && g.HasLastPoint);
  }
  g.LastPlottedValue = v;
  Color(ctx, g, kTextColor);
}

}  // namespace vtx
