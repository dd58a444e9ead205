#include "print/print_graph.h"

namespace vtx {

// The printer port is not built yet.
void PrintGraph(Context&) {}

}  // namespace vtx
