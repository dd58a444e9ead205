// The graph display of a stored data set: the scale, display period, sample
// interval and start date found in the data, drawn by the live graph's rules.
#pragma once

#include <string>

#include "core/graphics_card.h"
#include "records/data_record.h"
#include "graph/plot.h"
#include "util/date_codec.h"

namespace vtx {

struct Context;

// Draws the set's Count records; fileName (the current file of the Files
// menu) opens the title.
void ShowDataGraph(Context& ctx, const DataSet& set, const std::string& fileName);

// The graph screen of the set as ShowDataGraph shows it, without the wait
// for a key: the graphics mode of the adapter set and everything drawn.
// False when the mode cannot be set.
bool DrawDataGraphScreen(Context& ctx, const DataSet& set, const std::string& fileName);

// What the graph finds in the data before it draws.
struct StoredGraphFacts {
  float Largest = 0;  // the largest reading; a status counts as 0
  DisplayPeriod Period = DisplayPeriod::Hour;
  int SampleInterval = 60;  // minutes
  CalendarDate StartDate;   // of record 1
  int DaysInStartMonth = 31;
};
StoredGraphFacts FindGraphFacts(const DataSet& set, int count);

// The stored graph's layout of an adapter: the plot stands further right
// than the live graph's, which has its side panel there.
GraphLayout StoredGraphLayout(GraphicsCard adapter);

}  // namespace vtx
