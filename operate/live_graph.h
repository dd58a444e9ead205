// The live graph of a sampling run: the plot of the current data file's
// readings against time on the left, the side panel on the right.
#pragma once

#include <string>

#include "core/graphics_card.h"
#include "graph/plot.h"
#include "operate/run_state.h"
#include "platform/screen/graphics.h"
#include "util/screen_position.h"

namespace vtx {

struct Context;

// The live graph's layout of an adapter (the plot and its rules: graph/plot.h).
GraphLayout LayoutFor(GraphicsCard adapter);

// What the graph keeps between drawings.
struct LiveGraph {
  GraphLayout Layout;
  Column HeaderColumn{1};
  float LabelStep = 0.005f;
  std::string LabelFormat = ".###";
  float FullScale = 0.05f;
  float LastPlottedValue = 0;
  // The last reading drawn since the last full redraw, where the curve goes
  // on from; an update without one starts the curve with a single point.
  CurvePen Pen;
};

// Sets the graph screen's mode and palette.
void EnterGraphScreen(Context& ctx, LiveGraph& graph, GraphicsCard adapter);
void DrawLiveGraph(Context& ctx, LiveGraph& graph, const RunSettings& settings, const RunState& run);
// The update draws the run's latest reading (run.Latest, as record Count())
// at the run's Level, and keeps that level as LastPlottedValue.
void UpdateLiveGraph(Context& ctx, LiveGraph& graph, const RunSettings& settings, const RunState& run);

}  // namespace vtx
