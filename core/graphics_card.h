// The graphics adapters the program knows, as found by the start-up probe.
// The graph displays, the title and graph printing choose their screen mode
// and layout by it.
#pragma once

namespace vtx {

// None: no graphics mode can be set (the graph displays refuse).
enum class GraphicsCard { None, Hgc, Cga, Ega, Vga };

// Why no graphics mode can be set, where the user can do something about
// it: the terminal would show the graphs in braille dots, which need a
// UTF-8 locale. Untold when graphics can be shown, or were turned off on
// purpose (VTX_ADAPTER=none).
enum class NoGraphicsCause { Untold, NoUtf8Locale };

}  // namespace vtx
