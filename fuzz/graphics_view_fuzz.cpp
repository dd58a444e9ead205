// Fuzz target: the graphics screen's view on the terminal. Any text and
// pixels on the graphics screen of any adapter mode turn into display cells whose glyphs are printable, one column wide, and never
// a control character (C0, DEL or C1); and each glyph, put into a cell by
// the renderer's own call on an ncurses screen, is held there as that one
// glyph in that one cell, with the cursor one column on: nothing that
// reaches the terminal is a raw control byte. The first byte picks the mode
// (and colour); the rest are steps of 4 bytes: text, a pixel, a palette
// entry, a colour. Each run converts the whole framebuffer, so this target
// is slower than the others.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <set>

#include "fuzz/support/fuzz_world.h"
#include "platform/curses_io.h"
#include "platform/graphics.h"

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

void GraphicsScreen(GraphicsMode mode, bool color, std::string_view steps) {
  Graphics graphics;
  graphics.SetModeFilter([](GraphicsMode) { return true; });
  FUZZ_CHECK(graphics.SetMode(mode), "mode %d cannot be set", static_cast<int>(mode));
  for (std::size_t i = 0; i + 3 < steps.size(); i += 4) {
    const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(steps[i + k]); };
    switch (b(0) & 3) {
      case 0: graphics.PrintText(b(1) % 30 + 1, b(2) % 90 + 1, steps.substr(i + 3, 1)); break;
      case 1: graphics.PSet(b(1) | ((b(2) & 3) << 8), b(3) | ((b(2) & 4) << 6), b(0) >> 2); break;
      case 2: graphics.SetPalette(b(1) & 15, b(2) & 63); break;
      default: graphics.SetColor(b(1)); break;
    }
  }
  CheckGrid(graphics.ToGrid(color), true, 15);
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
  constexpr GraphicsMode kModes[] = {GraphicsMode::Hercules, GraphicsMode::Cga, GraphicsMode::Ega, GraphicsMode::Vga};
  GraphicsScreen(kModes[data[0] % 4], (data[0] & 0x40) != 0, rest);
  return 0;
}
