// The check both screen targets make of what reaches the terminal: every
// glyph of a display grid printable and one column wide, never a C0, DEL or
// C1 control; colours in range; and the terminal writer's bytes for the grid
// carry nothing but its escape sequences and the grid's own glyphs. The
// writer's terminal entry is read once.
#pragma once

#include "platform/display_grid.h"

namespace vtx::fuzz {

// Reads the xterm-256color entry the check draws with; aborts when it cannot.
void OpenCheckScreen();

// Fails the run (FUZZ_CHECK) at the first cell or byte that breaks the rule;
// maxBg is the highest background colour the screen may show.
void CheckGrid(const DisplayGrid& grid, bool utf8, int maxBg);

}  // namespace vtx::fuzz
