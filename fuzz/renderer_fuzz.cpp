// Fuzz target: the screen renderer. Any cell contents of the text screen
// (shown as Unicode or as ASCII glyphs) turn into display cells whose glyphs are printable, one column wide, and never
// a control character (C0, DEL or C1); and each glyph, put into a cell by
// the renderer's own call on an ncurses screen, is held there as that one
// glyph in that one cell, with the cursor one column on: nothing that
// reaches the terminal is a raw control byte. The first byte picks Unicode
// or ASCII; the rest are a start offset and cells (character, attribute).
// The graphics screen's view has a target of its own (graphics_view_fuzz).
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <set>

#include "fuzz/support/fuzz_world.h"
#include "platform/cell_screen.h"
#include "platform/curses_io.h"

using namespace vtx;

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

void TextScreen(std::string_view cells, bool utf8) {
  CellScreen screen;
  std::size_t at = 0;
  if (cells.size() >= 2) {
    at = (static_cast<std::uint8_t>(cells[0]) | (static_cast<std::uint8_t>(cells[1]) << 8)) %
         (kScreenRows * kScreenCols);
    cells.remove_prefix(2);
  }
  for (std::size_t i = 0; i + 1 < cells.size(); i += 2, ++at) {
    const std::size_t n = at % (kScreenRows * kScreenCols);
    screen.Put(static_cast<int>(n / kScreenCols) + 1, static_cast<int>(n % kScreenCols) + 1,
               static_cast<std::uint8_t>(cells[i]), static_cast<std::uint8_t>(cells[i + 1]));
  }
  CheckGrid(screen.ToGrid(utf8), utf8, 7);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  if (OpenDetachedCursesScreen("xterm-256color", -1) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  TextScreen(rest, (data[0] & 1) == 0);
  return 0;
}
