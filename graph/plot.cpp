// The plot's drawing rules: positions are worked out as fractions of whole
// pixels, so a reading or tick that falls on a pixel is drawn on it.
#include "graph/plot.h"

#include "core/context.h"
#include "ui/text_screen.h"
#include "util/number_format.h"

namespace vtx {

namespace {

int RoundEven(double v) { return static_cast<int>(RoundHalfEven(v)); }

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

// The day of the month at tick k of the "WEEK" axis.
int WeekLabel(const TimeAxis& axis, int k) {
  int day = axis.StartDay + k;
  return day > axis.DaysInStartMonth ? day - axis.DaysInStartMonth : day;
}

}  // namespace

void SetPlotColor(Context& ctx, const GraphLayout& layout, int attr) {
  ctx.graphics.SetColor(layout.Colors ? attr : kPlotTextColor);
}

int DaysInMonth(int month, int year) {
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

int TimeAxis::DayOffset(const CalendarDate& date) const {
  int offset = date.Day - StartDay;
  return offset < 0 ? offset + DaysInStartMonth : offset;
}

int TimeDivisions(DisplayPeriod p) {
  switch (p) {
    case DisplayPeriod::Hour: return 60;
    case DisplayPeriod::Day: return 24;
    case DisplayPeriod::Week: return 7;
    case DisplayPeriod::Survey: return 0;
  }
  return 0;
}

void DrawPlotAxes(Context& ctx, const GraphLayout& l) {
  Line(ctx, l.PlotLeft, l.PlotTop, l.PlotLeft, l.Bottom());
  Line(ctx, l.PlotLeft, l.Bottom(), l.Right(), l.Bottom());
}

void DrawTimeTicks(Context& ctx, const GraphLayout& l, const TimeAxis& axis) {
  const int d = TimeDivisions(axis.Period);
  if (d == 0) return;
  const int firstColumn = l.PlotLeft / l.CellWidth;
  for (int k = 0; k <= d; ++k) {
    // The tick stands on the pixel nearest its time (the "WEEK" ticks fall
    // between pixels).
    int x = Fraction(l.PlotLeft, 60LL * l.CellWidth, k, d).Rounded();
    Line(ctx, x, l.Bottom(), x, l.Bottom() + l.CellHeight / 4);
    int label = -1;
    if (axis.Period == DisplayPeriod::Hour && k % 5 == 0) label = k;
    if (axis.Period == DisplayPeriod::Day && k % 2 == 0) label = k;
    if (axis.Period == DisplayPeriod::Week) label = WeekLabel(axis, k);
    if (label < 0) continue;
    Column column(RoundEven(k * 60.0 / d + firstColumn));
    if (label >= 10) --column;
    PrintAt(ctx, Row(23), column, PrintedNumber(label));
  }
}

ScaleChoice DrawValueScale(Context& ctx, const GraphLayout& l, float v) {
  ScaleChoice scale = ChooseScale(v);
  const Column column(l.PlotLeft / l.CellWidth - 4);
  PrintAt(ctx, Row(22), column, PrintedNumber(0));
  for (int k = 10; k >= 1; --k) PrintAt(ctx, Row(22 - 2 * k), column, FormatMask(scale.Label(k), scale.LabelFormat));
  for (int k = 0; k <= 10; ++k) {
    int y = l.PlotTop + 2 * k * l.CellHeight;
    Line(ctx, l.PlotLeft - 5, y, l.PlotLeft, y);
  }
  return scale;
}

bool PlotReading(Context& ctx, const GraphLayout& l, float labelStep, CurvePen& pen, DisplayPeriod period, int number,
                 int dayOffset, const ClockTime& t, Level level, XRounding rounding, bool joinLast) {
  if (level.IsStatus()) return false;
  const float v = static_cast<float>(level.Value());
  int x;
  if (period == DisplayPeriod::Survey) {
    x = SurveyX(l, number);
  } else {
    PixelPosition at = TimeX(l, period, dayOffset, t);
    x = rounding == XRounding::Down ? at.Floor() : at.Rounded();
  }
  const int y = ValueToY(v, labelStep, l.PlotTop, l.CellHeight);
  if (joinLast) ctx.graphics.Line(pen.LastX, pen.LastY, x, y, ctx.graphics.Color());
  else ctx.graphics.PSet(x, y, ctx.graphics.Color());
  pen = {true, x, y};
  return true;
}

void DrawStoredReadings(Context& ctx, const GraphLayout& l, float labelStep, CurvePen& pen, const TimeAxis& axis,
                        const DataSet& set, int count) {
  bool previousDrawn = false;
  for (int n = 1; n <= count; ++n) {
    const DataRecord& r = set.Records[static_cast<std::size_t>(n)];
    const int dayOffset = axis.DayOffset(RecordDate(r));
    previousDrawn = PlotReading(ctx, l, labelStep, pen, axis.Period, n, dayOffset, RecordTime(r), StoredLevel(r),
                                XRounding::Down, previousDrawn);
  }
}

}  // namespace vtx
