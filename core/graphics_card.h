// The graphics adapters the program knows, as found by the start-up probe.
// The graph displays, the title and graph printing choose their screen mode
// and layout by it.
#pragma once

namespace vtx {

// None: no graphics mode can be set (the graph displays refuse).
enum class GraphicsCard { None, Hgc, Cga, Ega, Vga };

}  // namespace vtx
