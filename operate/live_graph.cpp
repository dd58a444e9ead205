/*
 * Draws a sampling run's plot and side panel, either whole or brought up to date by one reading.
 * EnterGraphScreen has to come first, because the drawing functions take their positions from the
 * layout it stores in the LiveGraph. DrawLiveGraph then clears the screen, chooses the value scale
 * and replots the stored readings; UpdateLiveGraph relies on the scale, header column and pen left
 * behind by that. Printing and lines use the graphics colour set last, so each group of output is
 * preceded by its colour, and both functions end on the text colour.
 */
#include "operate/live_graph.h"

#include "core/context.h"
#include "records/scale.h"
#include "link/replies.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"
#include "util/number_format.h"

namespace vtx {

namespace {

std::string MinutesText(int minutes) { return PrintedNumber(minutes) + " min"; }

void Color(Context& ctx, const LiveGraph& g, int attr) { SetPlotColor(ctx, g.Layout, attr); }

// Uses the label step held in g, so the scale must have been chosen before a value is placed.
int ValueY(const LiveGraph& g, float v) { return ValueToY(v, g.LabelStep, g.Layout.PlotTop, g.Layout.CellHeight); }

void Line(Context& ctx, int x1, int y1, int x2, int y2) { ctx.graphics.Line(x1, y1, x2, y2, ctx.graphics.Color()); }

// The ticks and the stored readings both take their axis from here, which keeps them on the same
// time scale.
TimeAxis AxisOf(const RunSettings& s, const RunState& run) {
  return TimeAxis{s.Period, run.StartDate.Day, run.DaysInStartMonth};
}

std::string AxisTitle(DisplayPeriod p) {
  switch (p) {
    case DisplayPeriod::Hour: return "Minutes";
    case DisplayPeriod::Day: return "Hours";
    case DisplayPeriod::Week: return "Date";
    case DisplayPeriod::Survey: return "Samples";
  }
  // Reached only by a value outside the enumerators.
  return "Samples";
}

std::string SummaryText(int summaryInterval) {
  return summaryInterval == 0 ? "continuous" : MinutesText(summaryInterval);
}

// The caller sets the colour. The mark goes in column 70, directly left of the mean, and a blank
// erases an earlier one.
void PrintSummaryValues(Context& ctx, const RunState& run) {
  PrintAt(ctx, Row(15), Column(70), run.SummaryMark ? "*" : " ");
  PrintAt(ctx, Row(9), Column(71), FormatMask(run.Maximum, "##.###"));
  PrintAt(ctx, Row(12), Column(71), FormatMask(run.Minimum, "##.###"));
  PrintAt(ctx, Row(15), Column(71), FormatMask(run.Mean, "##.###"));
}

}  // namespace

// An adapter that is neither Cga nor Hgc gets the EGA layout.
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
  ctx.graphics.SetColor(kPlotTextColor);
}

void DrawLiveGraph(Context& ctx, LiveGraph& g, const RunSettings& s, const RunState& run) {
  const GraphLayout& l = g.Layout;
  ClearScreen(ctx);
  // The screen is now empty, so a pen kept from before would join the curve to a point that is
  // gone.
  g.Pen = {};
  Color(ctx, g, kPlotTextColor);
  // Kept because UpdateLiveGraph reprints the header here without centring it again.
  g.HeaderColumn = CentredColumn(static_cast<int>(run.HeaderText.size()));
  PrintAt(ctx, Row(1), g.HeaderColumn, run.HeaderText);
  const std::string title = AxisTitle(s.Period);
  PrintAt(ctx, Row(24), CentredColumn(static_cast<int>(title.size())), title);
  PrintAt(ctx, Row(1), Column(3), s.UnitsText);
  const std::string units = UnitsWithoutBlanks(s.UnitsText);
  PrintAt(ctx, Row(2), Column(70), "Sample:");
  PrintAt(ctx, Row(3), Column(71), run.Latest.Decoded.Field);
  PrintAt(ctx, Row(5), Column(70), "Summary");
  PrintAt(ctx, Row(8), Column(70), "Max " + units);
  PrintAt(ctx, Row(11), Column(70), "Min " + units);
  PrintAt(ctx, Row(14), Column(70), "Mean " + units);
  PrintAt(ctx, Row(17), Column(70), "Interval");
  PrintAt(ctx, Row(18), Column(71), MinutesText(s.SampleInterval));
  PrintAt(ctx, Row(20), Column(70), "Alarm:");
  Color(ctx, g, kPlotSummaryColor);
  PrintAt(ctx, Row(6), Column(71), SummaryText(s.SummaryInterval));
  PrintSummaryValues(ctx, run);
  Color(ctx, g, kPlotCurveColor);
  // Starts at column 72, since UpdateLiveGraph puts the alarm mark in 71.
  PrintAt(ctx, Row(21), Column(72), s.AlarmChecking ? FormatMask(s.AlarmLevel, "##.###") : " none");
  Color(ctx, g, kPlotTextColor);
  ShowMessage(ctx, "<ESC> to Halt Sampling");
  DrawPlotAxes(ctx, l);
  DrawTimeTicks(ctx, l, AxisOf(s, run));
  // Must precede the alarm line and the stored readings, which are placed with the step it yields.
  const ScaleChoice scale = DrawValueScale(ctx, l, run.Level);
  g.LabelStep = scale.LabelStep;
  g.LabelFormat = scale.LabelFormat;
  g.FullScale = scale.FullScale;
  Color(ctx, g, kPlotCurveColor);
  // A level at or above full scale gets no line: with a full scale of 0.05, 0.04 is drawn and 0.05
  // is not.
  if (s.AlarmChecking && s.AlarmLevel < g.FullScale) {
    int y = ValueY(g, s.AlarmLevel);
    Line(ctx, l.PlotLeft, y, l.Right(), y);
  }
  // A status record is not drawn and breaks the curve.
  DrawStoredReadings(ctx, l, g.LabelStep, g.Pen, AxisOf(s, run), run.Data, run.Count());
  Color(ctx, g, kPlotTextColor);
}

void UpdateLiveGraph(Context& ctx, LiveGraph& g, const RunSettings& s, const RunState& run) {
  Color(ctx, g, kPlotTextColor);
  PrintAt(ctx, Row(3), Column(71), run.Latest.Decoded.Field);
  PrintAt(ctx, Row(1), g.HeaderColumn, run.HeaderText);
  Color(ctx, g, kPlotSummaryColor);
  PrintSummaryValues(ctx, run);
  Color(ctx, g, kPlotCurveColor);
  PrintAt(ctx, Row(21), Column(71), run.AlarmState ? "*" : " ");
  // The curve goes on from the last point drawn, unless the last level
  // plotted was a status; with no point drawn since the redraw (all of its
  // records status codes) a line would start from wherever the axes left off.
  const float v = run.Level;
  PlotReading(ctx, g.Layout, g.LabelStep, g.Pen, s.Period, run.Count(), run.DayOffset, run.Latest.Time, Level(v),
              XRounding::Nearest, !Level(g.LastPlottedValue).IsStatus() && g.Pen.HasLastPoint);
  // Set after plotting, because the join test above needs the previous level.
  g.LastPlottedValue = v;
  Color(ctx, g, kPlotTextColor);
}

}  // namespace vtx
