// The graph display: the facts found in the data, the texts around the
// plot, the plot drawn by the shared rules of graph/plot, then a wait for
// ESC or P.
#include "data/graph_display.h"

#include <algorithm>

#include "core/context.h"
#include "link/replies.h"
#include "print/graph_picture.h"
#include "ui/background_screen.h"
#include "ui/no_graphics_box.h"
#include "core/keys.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/number_format.h"

namespace vtx {

namespace {

const std::string kKeyHelp = "<ESC>= Done | P= Print Graph";

std::string AxisTitle(DisplayPeriod p) {
  switch (p) {
    case DisplayPeriod::Day: return "Hour";
    case DisplayPeriod::Week: return "Date";
    default: return "Minutes";
  }
}

std::string TitleText(const std::string& fileName, const StoredGraphFacts& facts) {
  return fileName + (facts.Period == DisplayPeriod::Week ? " Starting: " : " on ") + FormatDate(facts.StartDate) + "  ";
}

void PrintCentred(Context& ctx, Row row, const std::string& text) {
  PrintAt(ctx, row, CentredColumn(static_cast<int>(text.size())), text);
}

// The mode comes first: when it is refused the palette is left alone and the caller can still
// report the failure.
bool EnterStoredGraphScreen(Context& ctx, const GraphLayout& layout) {
  if (!ctx.graphics.SetMode(layout.Mode)) return false;
  if (layout.Colors) {
    ctx.graphics.SetPalette(0, 63);
    ctx.graphics.SetPalette(1, 9);
    ctx.graphics.SetPalette(2, 44);
  }
  return true;
}

// "Wait" stands in the top right corner until the readings are drawn, then four blanks cover it.
// The value scale has to come before the curve, because the readings are plotted with the label
// step it chose.
void DrawStoredGraph(Context& ctx, const GraphLayout& l, const DataSet& set, const std::string& fileName,
                     const StoredGraphFacts& facts) {
  ClearScreen(ctx);
  SetPlotColor(ctx, l, kPlotTextColor);
  PrintAt(ctx, Row(1), Column(76), "Wait");
  PrintCentred(ctx, Row(1), TitleText(fileName, facts));
  PrintCentred(ctx, Row(24), AxisTitle(facts.Period));
  PrintAt(ctx, Row(1), Column(4), UnitsTextFor(ctx.config.Instrument));
  PrintAt(ctx, Row(16), Column(71), "Sample");
  PrintAt(ctx, Row(17), Column(71), "Interval:");
  PrintAt(ctx, Row(18), Column(72), PrintedNumber(facts.SampleInterval) + " min");
  ShowMessage(ctx, kKeyHelp);
  const TimeAxis axis{facts.Period, facts.StartDate.Day, facts.DaysInStartMonth};
  DrawTimeTicks(ctx, l, axis);
  const ScaleChoice scale = DrawValueScale(ctx, l, facts.Largest);
  DrawPlotAxes(ctx, l);
  SetPlotColor(ctx, l, kPlotCurveColor);
  // Points past the right end of the screen (a "WEEK" set longer than the
  // axis) are clipped by the screen.
  CurvePen pen;
  DrawStoredReadings(ctx, l, scale.LabelStep, pen, axis, set, set.Count);
  PrintAt(ctx, Row(1), Column(76), "    ");
  SetPlotColor(ctx, l, kPlotTextColor);
}

// Records are numbered from 1, so n is used as the index without a shift.
int MinuteOf(const DataSet& set, int count, int n) {
  if (n > count) return 0;  // a record the set does not have counts as 00:00:00
  return RecordTime(set.Records[static_cast<std::size_t>(n)]).Minute;
}

}  // namespace

// An adapter that is neither Cga nor Hgc gets the EGA layout, even None, which ShowDataGraph turns
// away before it comes here.
GraphLayout StoredGraphLayout(GraphicsCard adapter) {
  if (adapter == GraphicsCard::Cga) return GraphLayout{GraphicsMode::Cga, 74, 8, 12, 8, false};
  if (adapter == GraphicsCard::Hgc) return GraphLayout{GraphicsMode::Hercules, 83, 9, 21, 14, false};
  return GraphLayout{GraphicsMode::Ega, 74, 8, 21, 14, true};
}

// One pass finds the largest reading and the period. The count is first held within 0 to
// set.Count, so no index runs past the loaded records.
StoredGraphFacts FindGraphFacts(const DataSet& set, int count) {
  count = std::clamp(count, 0, set.Count);
  StoredGraphFacts facts;
  for (int n = 1; n <= count; ++n) {
    const DataRecord& r = set.Records[static_cast<std::size_t>(n)];
    const Level level = StoredLevel(r);
    if (!level.IsStatus()) facts.Largest = std::max(facts.Largest, static_cast<float>(level.Value()));
    // Neighbours from record 2 on: record 1 takes no part in the period.
    if (n <= 2) continue;
    const DataRecord& before = set.Records[static_cast<std::size_t>(n - 1)];
    // The period only widens, from Hour to Day to Week. Records at 09:50 and 10:10 of one day give
    // Day; a later change of day gives Week, and no hour change can take that back because the
    // second test asks for Hour.
    if (RecordDate(r).Day != RecordDate(before).Day) facts.Period = DisplayPeriod::Week;
    else if (facts.Period == DisplayPeriod::Hour && RecordTime(r).Hour != RecordTime(before).Hour)
      facts.Period = DisplayPeriod::Day;
  }
  // The interval is a difference of minutes alone, so it can go negative across an hour. With
  // minutes 40, 50 and 0 the first try gives 0 - 50 = -50, and the pair before it gives 50 - 40 =
  // 10. Hourly records differ by 0, which stands for 60.
  int interval = MinuteOf(set, count, 3) - MinuteOf(set, count, 2);
  if (interval < 0) interval = MinuteOf(set, count, 2) - MinuteOf(set, count, 1);
  facts.SampleInterval = interval == 0 ? 60 : interval;
  // Without records the start date keeps its default, and the length of the month is worked out
  // from that.
  if (count >= 1) facts.StartDate = RecordDate(set.Records[1]);
  facts.DaysInStartMonth = DaysInMonth(facts.StartDate.Month, facts.StartDate.Year);
  return facts;
}

// The facts are gathered before the mode changes, while the caller's "Scaling Data Values" message
// is still up.
bool DrawDataGraphScreen(Context& ctx, const DataSet& set, const std::string& fileName) {
  const StoredGraphFacts facts = FindGraphFacts(set, set.Count);
  const GraphLayout layout = StoredGraphLayout(ctx.GraphicsAdapter);
  if (!EnterStoredGraphScreen(ctx, layout)) return false;
  DrawStoredGraph(ctx, layout, set, fileName, facts);
  return true;
}

void ShowDataGraph(Context& ctx, const DataSet& set, const std::string& fileName) {
  if (ctx.GraphicsAdapter == GraphicsCard::None) {
    ShowNoGraphicsCardBox(ctx);
    return;
  }
  const ColorPair saved = ctx.screen.CurrentColors;
  ShowMessage(ctx, "Scaling Data Values");
  if (!DrawDataGraphScreen(ctx, set, fileName)) {
    // The terminal can no longer show the mode found at start-up.
    ClearMessageLine(ctx);
    ShowNoGraphicsCardBox(ctx);
    return;
  }
  for (;;) {
    const Key key = WaitKey(ctx);
    // Extended keys are dropped before Char is looked at, so none of them can pass for ESC or P.
    if (key.IsExtended()) continue;
    if (key.Char == ascii::Esc) break;
    if (key.Char == 'P' || key.Char == 'p') {
      ClearMessageLine(ctx);
      PrintGraphWithPicture(ctx, fileName);
      // The key help was cleared for the printing and is put back for the next wait.
      ShowMessage(ctx, kKeyHelp);
    }
  }
  // Text mode has to return before the background is drawn. The saved colours go last, since
  // drawing the background sets colours of its own.
  ctx.graphics.SetMode(GraphicsMode::Text);
  DrawBackgroundScreen(ctx);
  SetColors(ctx, saved);
}

}  // namespace vtx
