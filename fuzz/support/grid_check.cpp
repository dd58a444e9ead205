#include "fuzz/support/grid_check.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <set>

#include "fuzz/support/fuzz_world.h"
#include "platform/curses_io.h"

namespace vtx::fuzz {

namespace {

bool PrintableGlyph(char32_t g, bool utf8) {
  if (!utf8) return g >= 0x20 && g <= 0x7E;
  if (g < 0x20 || (g >= 0x7F && g <= 0x9F) || (g >= 0xD800 && g <= 0xDFFF) || g > 0x10FFFF) return false;
  return wcwidth(static_cast<wchar_t>(g)) == 1;
}

// The glyphs ncurses was shown to hold as one cell (the check is costly and
// the glyphs are few).
bool CellsHold(char32_t g) {
  static std::set<char32_t> checked;
  if (checked.count(g)) return true;
  for (int row = 0; row < 2; ++row) {
    PutCursesGlyph(row, 5, g, A_NORMAL, 0);
    if (getcury(stdscr) != row || getcurx(stdscr) != 6) return false;
    cchar_t back;
    if (mvin_wch(row, 5, &back) == ERR) return false;
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attrs = 0;
    short pair = 0;
    if (getcchar(&back, text, &attrs, &pair, nullptr) == ERR) return false;
    if (text[0] != static_cast<wchar_t>(g) || text[1] != 0) return false;
  }
  checked.insert(g);
  return true;
}

}  // namespace

void CheckGrid(const DisplayGrid& grid, bool utf8, int maxBg) {
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      const DisplayCell& cell = grid.Cells[r][c];
      FUZZ_CHECK(PrintableGlyph(cell.Glyph, utf8), "row %d col %d: glyph U+%04X", r + 1, c + 1,
                 static_cast<unsigned>(cell.Glyph));
      FUZZ_CHECK(cell.Fg <= 15 && cell.Bg <= maxBg, "row %d col %d: colours %d on %d", r + 1, c + 1, cell.Fg, cell.Bg);
      FUZZ_CHECK(CellsHold(cell.Glyph), "row %d col %d: ncurses does not hold U+%04X as one cell", r + 1, c + 1,
                 static_cast<unsigned>(cell.Glyph));
    }
}

void OpenCheckScreen() {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  if (OpenDetachedCursesScreen("xterm-256color", -1) == nullptr) std::abort();
}

}  // namespace vtx::fuzz
