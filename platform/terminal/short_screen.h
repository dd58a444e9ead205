// The 80 x 25 screen on a terminal of 24 rows (xterm, most terminal windows
// and SSH clients open at 80 x 24). The text screens never use row 24: it is
// the bare shading of the work area under every box, menu and shadow, so it
// is the row given up, and the message line stands on the terminal's last
// row. Where row 24 carries something (the graph screens' axis title), rows
// 24 and 25 share the last row, each text kept whole: side by side where they
// do not meet, else the message line centred as it is and row 24's text moved
// to the free end of the row; with no room for it there, row 24 gives way.
// A blank always stays between the two.
#pragma once

#include "platform/display_grid.h"

namespace vtx {

inline constexpr int kShortScreenRows = kScreenRows - 1;

// The grid as a 24-row terminal shows it: rows 1-24 of the result are the
// terminal's rows (row 25 is left blank), the cursor moved with its row.
DisplayGrid FoldToShortScreen(const DisplayGrid& grid);

}  // namespace vtx
