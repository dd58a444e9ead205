// The live graph of a sampling run: the plot of the current data file's
// readings against time on the left, the side panel on the right.
#pragma once

#include <string>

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

GraphLayout LayoutFor(const std::string& adapter);

// What the graph keeps between drawings.
struct LiveGraph {
  GraphLayout Layout;
  int HeaderColumn = 1;
  float LabelStep = 0.005f;
  std::string LabelFormat = ".###";
  float FullScale = 0.05f;
  float LastPlottedValue = 0;
  int LastX = 0, LastY = 0;  // the last point drawn, where a line goes on from
};

// Sets the graph screen's mode and palette.
void EnterGraphScreen(Context& ctx, LiveGraph& graph, const std::string& adapter);
void DrawLiveGraph(Context& ctx, LiveGraph& graph, const RunSettings& settings, const RunState& run);
void UpdateLiveGraph(Context& ctx, LiveGraph& graph, const RunSettings& settings, const RunState& run);

// Divisions of the time axis of a display period; 0 for "SURV".
int TimeDivisions(const std::string& displayPeriod);
// The position of a reading on the time axis, in divisions.
double TimePosition(const std::string& displayPeriod, int dayOffset, int hour, int minute);
// "SURV" places readings by their number, so a file of 1500 stays inside.
inline constexpr int kSurveyReadingsAcross = 1500;

}  // namespace vtx
