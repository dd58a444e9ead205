#include "fuzz/support/grid_check.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <set>

#include "fuzz/support/fuzz_world.h"
#include "platform/terminal/terminal_strings.h"
#include "platform/terminal/terminal_writer.h"
#include "util/utf8.h"

namespace vtx::fuzz {

namespace {

std::unique_ptr<TerminalStrings> entry;

bool PrintableGlyph(char32_t g, bool utf8) {
  if (!utf8) return g >= 0x20 && g <= 0x7E;
  if (g < 0x20 || (g >= 0x7F && g <= 0x9F) || (g >= 0xD800 && g <= 0xDFFF) || g > 0x10FFFF) return false;
  return wcwidth(static_cast<wchar_t>(g)) == 1;
}

// The writer's bytes: escape sequences (CSI with its parameters, the
// reverse index) and the moves by a byte (line feed, carriage return,
// backspace) between UTF-8 glyphs that are all the grid's.
void CheckBytes(const std::string& out, const std::set<char32_t>& glyphs) {
  for (std::size_t i = 0; i < out.size();) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      FUZZ_CHECK(i + 1 < out.size(), "byte %zu: a cut escape sequence", i);
      if (out[i + 1] == 'M') {
        i += 2;
        continue;
      }
      FUZZ_CHECK(out[i + 1] == '[', "byte %zu: ESC %c is no sequence of the writer's", i, out[i + 1]);
      std::size_t end = i + 2;
      while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';' || out[end] == '?')) ++end;
      FUZZ_CHECK(end < out.size() && out[end] >= 0x40 && out[end] <= 0x7E, "byte %zu: a CSI without its end", i);
      i = end + 1;
      continue;
    }
    if (b == '\n' || b == '\r' || b == '\b') {
      ++i;
      continue;
    }
    const std::size_t length = b < 0x80 ? 1 : Utf8SequenceAt(out, i);
    FUZZ_CHECK(length > 0, "byte %zu: 0x%02X starts no whole character", i, b);
    const char32_t g = Utf8CodePoint(out, i, length);
    FUZZ_CHECK(glyphs.count(g) == 1, "byte %zu: U+%04X is no glyph of the grid", i, static_cast<unsigned>(g));
    i += length;
  }
}

}  // namespace

void CheckGrid(const DisplayGrid& grid, bool utf8, int maxBg) {
  std::set<char32_t> glyphs;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      const DisplayCell& cell = grid.Cells[r][c];
      FUZZ_CHECK(PrintableGlyph(cell.Glyph, utf8), "row %d col %d: glyph U+%04X", r + 1, c + 1,
                 static_cast<unsigned>(cell.Glyph));
      FUZZ_CHECK(cell.Fg <= 15 && cell.Bg <= maxBg, "row %d col %d: colours %d on %d", r + 1, c + 1, cell.Fg, cell.Bg);
      glyphs.insert(cell.Glyph);
    }
  // Drawn on a blank screen and again over a screen moved by a line, so
  // that both the plain and the scrolling paths are taken.
  TerminalWriter writer(*entry, ColourMode::Sixteen);
  writer.Enter();
  CheckBytes(writer.Draw(grid, kScreenRows), glyphs);
  DisplayGrid moved = grid;
  for (int r = 0; r + 1 < kScreenRows; ++r) moved.Cells[r] = grid.Cells[r + 1];
  CheckBytes(writer.Draw(moved, kScreenRows), glyphs);
  writer.Invalidate();
  CheckBytes(writer.Draw(grid, kScreenRows - 1), glyphs);
}

void OpenCheckScreen() {
  std::setlocale(LC_ALL, "C.UTF-8");
  std::optional<TerminalStrings> s = LoadTerminalStrings("xterm-256color");
  if (!s) std::abort();
  entry = std::make_unique<TerminalStrings>(*s);
}

}  // namespace vtx::fuzz
