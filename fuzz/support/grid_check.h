// The check both screen targets make of what reaches the terminal: every
// glyph of a display grid printable and one column wide, never a C0, DEL or
// C1 control, held by ncurses as exactly one cell; colours in range. The
// detached ncurses screen the check puts glyphs into is opened once.
#pragma once

#include "platform/display_grid.h"

namespace vtx::fuzz {

// Makes the 80 x 25 detached ncurses screen the check writes into; aborts
// when it cannot be made.
void OpenCheckScreen();

// Fails the run (FUZZ_CHECK) at the first cell that breaks the rule; maxBg is
// the highest background colour the screen may show.
void CheckGrid(const DisplayGrid& grid, bool utf8, int maxBg);

}  // namespace vtx::fuzz
