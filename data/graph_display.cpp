#include "data/graph_display.h"

namespace vtx {

// Not built yet.
void ShowDataGraph(Context&, const DataSet&, const std::string&) {}

}  // namespace vtx
