/*
 * Holds a text screen as cells of a code page 437 byte and an attribute byte, and converts it to
 * the glyphs and colours the display draws. Callers write with rows and columns counted from 1,
 * while the array counts from 0. Writes that reach the cells also advance version_, so a changed
 * number tells that the screen may differ. ToGrid takes a copy of the whole picture, choosing
 * Unicode or plain ASCII glyphs through the conversions at the end.
 */
#include "platform/screen/cell_screen.h"

#include <algorithm>

namespace vtx {

// Bits 0 to 3 hold the foreground, 4 to 6 the background and 7 the blink. A foreground from 16 to
// 31 is colour fg - 16 blinking: fg 30 on bg 1 gives 14 + 16 + 128 = 0x9E. Higher background bits
// are dropped, so bg 9 becomes 1.
std::uint8_t MakeAttribute(int fg, int bg) {
  std::uint8_t attr = static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4));
  if (fg >= 16) attr |= 0x80;
  return attr;
}

CellScreen::CellScreen() { Clear(0x07); }

void CellScreen::Put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  // A position off the screen is ignored and leaves version_ as it was.
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  ++version_;
  cells_[row - 1][col - 1] = Cell{ch, attr};
}

void CellScreen::Clear(std::uint8_t attr) {
  ++version_;
  for (auto& row : cells_) row.fill(Cell{' ', attr});
}

// Moves the window's rows by one, up when lines is positive and down when it is negative, and
// fills the freed row with blanks in attr. Cells outside the window keep their contents.
void CellScreen::Scroll(int top, int left, int bottom, int right, int lines, std::uint8_t attr) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kScreenRows);
  right = std::min(right, kScreenCols);
  // Tested after the clamping, so a window wholly off the screen ends up empty here and changes
  // nothing.
  if (top > bottom || left > right || lines == 0) return;
  ++version_;
  auto copyRow = [&](int to, int from) {
    for (int c = left; c <= right; ++c) cells_[to - 1][c - 1] = cells_[from - 1][c - 1];
  };
  auto blankRow = [&](int r) {
    for (int c = left; c <= right; ++c) cells_[r - 1][c - 1] = Cell{' ', attr};
  };
  if (lines > 0) {
    // Going downwards reads each row before it is overwritten: for rows 1 to 3, 2 goes to 1, then
    // 3 to 2, and 3 is blanked.
    for (int r = top; r < bottom; ++r) copyRow(r, r + 1);
    blankRow(bottom);
  } else {
    // The reverse order for the same reason; from the top, row 1 would be copied into every row
    // below.
    for (int r = bottom; r > top; --r) copyRow(r, r - 1);
    blankRow(top);
  }
}

// Both ends are included, and from greater than to gives an empty string. The bytes stay in code
// page 437.
std::string CellScreen::RowText(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(At(row, c).Char);
  return s;
}

DisplayGrid CellScreen::ToGrid(bool utf8) const {
  DisplayGrid g;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = cells_[r][c];
      DisplayCell& d = g.Cells[r][c];
      d.Glyph = utf8 ? Cp437ToUnicode(cell.Char) : Cp437ToAscii(cell.Char);
      // Undoes MakeAttribute: 0x9E gives foreground 14, background 1 and blinking.
      d.Fg = cell.Attr & 15;
      d.Bg = (cell.Attr >> 4) & 7;
      d.Blink = (cell.Attr & 0x80) != 0;
    }
  g.CursorVisible = CursorVisible;
  g.CursorRow = CursorRow;
  g.CursorCol = CursorCol;
  return g;
}

namespace {
// Code page 437, bytes 0..255.
constexpr char32_t kCp437[256] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022', U'\u25D8', U'\u25CB',
    U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C', U'\u25BA', U'\u25C4', U'\u2195', U'\u203C',
    U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194',
    U'\u25B2', U'\u25BC', U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',      U'0',      U'1',
    U'2',      U'3',      U'4',      U'5',      U'6',      U'7',      U'8',      U'9',      U':',      U';',
    U'<',      U'=',      U'>',      U'?',      U'@',      U'A',      U'B',      U'C',      U'D',      U'E',
    U'F',      U'G',      U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',      U'X',      U'Y',
    U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',      U'`',      U'a',      U'b',      U'c',
    U'd',      U'e',      U'f',      U'g',      U'h',      U'i',      U'j',      U'k',      U'l',      U'm',
    U'n',      U'o',      U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302', U'\u00C7', U'\u00FC',
    U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7', U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF',
    U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5', U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2',
    U'\u00FB', U'\u00F9', U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA', U'\u00BF', U'\u2310',
    U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB', U'\u2591', U'\u2592', U'\u2593', U'\u2502',
    U'\u2524', U'\u2561', U'\u2562', U'\u2556', U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C',
    U'\u255B', U'\u2510', U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567', U'\u2568', U'\u2564',
    U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A', U'\u2518', U'\u250C', U'\u2588',
    U'\u2584', U'\u258C', U'\u2590', U'\u2580', U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3',
    U'\u00B5', U'\u03C4', U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248', U'\u00B0', U'\u2219',
    U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};
}  // namespace

// A byte cannot exceed 255, so the index always falls inside the table.
char32_t Cp437ToUnicode(std::uint8_t ch) { return kCp437[ch]; }

// Searches the table's upper half, so U+00E9 gives 130, while an ASCII character gives nullopt.
std::optional<std::uint8_t> Cp437UpperByte(char32_t c) {
  // 255 is a blank that stands for no character of its own.
  for (int b = 128; b < 255; ++b)
    if (kCp437[b] == c) return static_cast<std::uint8_t>(b);
  return std::nullopt;
}

char32_t Cp437ToAscii(std::uint8_t ch) {
  if (ch >= 32 && ch < 127) return ch;
  // The single cases come before the range test below because 186, 196 and 205 lie inside that
  // range and would turn into plus signs.
  switch (ch) {
    case 176:
    case 177:
    case 178: return U'#';
    case 179:
    case 186: return U'|';
    case 196:
    case 205: return U'-';
    case 24: return U'^';
    case 25: return U'v';
    case 17: return U'<';
    case 16: return U'>';
    case 254: return U'*';
    case 219: return U'#';
    default: break;
  }
  // What remains here are box corners and junctions, such as 201.
  if ((ch >= 180 && ch <= 218) || (ch >= 192 && ch <= 197)) return U'+';
  return ch == 0 || ch == 255 ? U' ' : U'.';
}

}  // namespace vtx
