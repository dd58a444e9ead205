// Graph printing: the graphics screen on show goes to the printer as the bit
// images of the configured printer type, turned a quarter turn clockwise.
#pragma once

namespace vtx {

struct Context;

// Started by P from the halted live graph and from the stored-data graph.
void PrintGraph(Context& ctx);

}  // namespace vtx
