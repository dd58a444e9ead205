// The graph display of a stored data set: the scale, display period, sample
// interval and start date found in the data, drawn by the live graph's rules.
#pragma once

#include <string>

#include "data/reading_codec.h"

namespace vtx {

struct Context;

// Draws the set's Count records; fileName (the current file of the Files
// menu) opens the title.
void ShowDataGraph(Context& ctx, const DataSet& set, const std::string& fileName);

}  // namespace vtx
