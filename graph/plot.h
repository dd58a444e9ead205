// The drawing rules of the plot that the live graph of a sampling run and
// the graph of a stored data set share: the plot area of a layout, the
// axes, the time-axis ticks and labels of a display period, the vertical
// scale, and the curve of stored readings with its gaps at status records.
// Each graph places its own texts around the plot.
#pragma once

#include "records/data_record.h"
#include "records/display_period.h"
#include "records/scale.h"
#include "platform/screen/graphics.h"
#include "util/date_codec.h"

namespace vtx {

struct Context;

// The pixel layout of a graph screen: 80 text columns of CellWidth pixels,
// 25 rows of CellHeight; the plot is 60 columns wide and 20 rows high from
// (PlotLeft, PlotTop).
struct GraphLayout {
  GraphicsMode Mode = GraphicsMode::Ega;
  int PlotLeft = 66, CellWidth = 8, PlotTop = 21, CellHeight = 14;
  bool Colors = true;
  int Bottom() const { return PlotTop + 20 * CellHeight; }
  int Right() const { return PlotLeft + 60 * CellWidth; }
};

// Colour attributes when colours are on: texts, axes and ticks; the
// readings (and the alarm level); the summary values.
inline constexpr int kPlotTextColor = 1, kPlotCurveColor = 2, kPlotSummaryColor = 3;
// Sets a colour attribute; without colours everything is drawn in 1.
void SetPlotColor(Context& ctx, const GraphLayout& layout, int attr);

// Days of a month: 28 for February, 29 when the year is divisible by 4,
// 30 for April, June, September and November, 31 otherwise.
int DaysInMonth(int month, int year);

// The time axis of a graph: its period, and for "WEEK" the day it starts on.
struct TimeAxis {
  DisplayPeriod Period = DisplayPeriod::Hour;
  int StartDay = 1;
  int DaysInStartMonth = 31;
  // Days from the start day to day, taken back into the start month's
  // length when day falls in the next month.
  int DayOffset(const CalendarDate& date) const;
};

// Divisions of the time axis of a display period; 0 for "SURV".
int TimeDivisions(DisplayPeriod period);
// "SURV" places reading n at PlotLeft + round(n x plot width / 1500), so a
// full file of 1500 ends on the right end of the time axis.
inline constexpr int kSurveyReadingsAcross = 1500;

// The vertical axis from PlotTop to the bottom and the time axis across it.
void DrawPlotAxes(Context& ctx, const GraphLayout& layout);
// The ticks below the time axis and their labels on text row 23.
void DrawTimeTicks(Context& ctx, const GraphLayout& layout, const TimeAxis& axis);
// The scale chosen for v: 0 and the ten division labels at column
// INT(PlotLeft / CellWidth) - 4, and the eleven ticks left of the axis.
ScaleChoice DrawValueScale(Context& ctx, const GraphLayout& layout, float v);

// Where the curve goes on from: the last reading drawn.
struct CurvePen {
  bool HasLastPoint = false;
  int LastX = 0, LastY = 0;
};

// A full redraw rounds a time position down before it adds PlotLeft; the
// live update rounds the whole sum.
enum class XRounding { Down, Nearest };

// Reading `number`, taken `dayOffset` days into the axis at time t, at
// level v: nothing for a status (false), otherwise a point, or a line on
// from the pen's last point when joinLast.
bool PlotReading(Context& ctx, const GraphLayout& layout, float labelStep, CurvePen& pen, DisplayPeriod period,
                 int number, int dayOffset, const ClockTime& t, Level level, XRounding rounding, bool joinLast);

// Records 1..count in order, each placed by its date and time: a status
// record is not drawn and breaks the curve.
void DrawStoredReadings(Context& ctx, const GraphLayout& layout, float labelStep, CurvePen& pen, const TimeAxis& axis,
                        const DataSet& set, int count);

}  // namespace vtx
