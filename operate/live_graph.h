// The live graph of a sampling run: the plot of the current data file's
// readings against time on the left, the side panel on the right.
#pragma once

#include <string>

#include "core/graphics_card.h"
#include "operate/run_state.h"
#include "platform/graphics.h"

namespace vtx {

struct Context;

struct GraphLayout {
  GraphicsMode Mode = GraphicsMode::Ega;
  int PlotLeft = 66, CellWidth = 8, PlotTop = 21, CellHeight = 14;
  bool Colors = true;
  int Bottom() const { return PlotTop + 20 * CellHeight; }
  int Right() const { return PlotLeft + 60 * CellWidth; }
};

GraphLayout LayoutFor(GraphicsCard adapter);

// What the graph keeps between drawings.
struct LiveGraph {
  GraphLayout Layout;
  int HeaderColumn = 1;
  float LabelStep = 0.005f;
  std::string LabelFormat = ".###";
  float FullScale = 0.05f;
  float LastPlottedValue = 0;
  // The last reading drawn since the last full redraw, where the curve goes
  // on from; an update without one starts the curve with a single point.
  bool HasLastPoint = false;
  int LastX = 0, LastY = 0;
};

// Sets the graph screen's mode and palette.
void EnterGraphScreen(Context& ctx, LiveGraph& graph, GraphicsCard adapter);
void DrawLiveGraph(Context& ctx, LiveGraph& graph, const RunSettings& settings, const RunState& run);
// The update draws the run's latest reading (run.Latest, as record Count())
// at the run's Level, and keeps that level as LastPlottedValue.
void UpdateLiveGraph(Context& ctx, LiveGraph& graph, const RunSettings& settings, const RunState& run);

// Divisions of the time axis of a display period; 0 for "SURV".
int TimeDivisions(DisplayPeriod period);
// "SURV" places reading n at PlotLeft + round(n x plot width / 1500), in the
// full redraw and in the update alike, so a full file of 1500 ends on the
// right end of the time axis.
inline constexpr int kSurveyReadingsAcross = 1500;

}  // namespace vtx
