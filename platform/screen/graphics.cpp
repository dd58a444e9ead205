// The graphics screen as an in-memory framebuffer: one attribute byte per
// pixel, plus the characters text printing left in each text cell.
#include "platform/screen/graphics.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <cstdlib>
#include <new>

#include "platform/screen/cell_screen.h"
#include "platform/screen/console_fonts.h"

namespace vtx {

namespace {

// The EGA palette after a mode set: the 16 PC colours.
constexpr int kDefaultEgaPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

Rgb EgaColorRgb(int c) {
  c &= 63;
  auto level = [c](int high, int low) {
    return static_cast<std::uint8_t>(((c >> high) & 1) * 0xAA + ((c >> low) & 1) * 0x55);
  };
  return Rgb{level(2, 5), level(1, 4), level(0, 3)};
}

int NearestPcColor(Rgb rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const Rgb pc = EgaColorRgb(kDefaultEgaPalette[i]);
    const long dr = rgb.R - pc.R, dg = rgb.G - pc.G, db = rgb.B - pc.B;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

Graphics::Graphics() : text_(kScreenRows * kScreenCols, 0) { ResetPalette(); }

bool Graphics::SetMode(GraphicsMode mode) {
  if (!CanSetMode(mode)) return false;
  mode_ = mode;
  ++version_;
  switch (mode) {
    case GraphicsMode::Text:
      width_ = height_ = 0;
      cellWidth_ = 8;
      cellHeight_ = 16;
      break;
    case GraphicsMode::Hercules:
      width_ = 720;
      height_ = 348;
      cellWidth_ = 9;
      cellHeight_ = 14;
      break;
    case GraphicsMode::Cga:
      width_ = 640;
      height_ = 200;
      cellWidth_ = 8;
      cellHeight_ = 8;
      break;
    case GraphicsMode::Ega:
      width_ = 640;
      height_ = 350;
      cellWidth_ = 8;
      cellHeight_ = 14;
      break;
    case GraphicsMode::Vga:
      width_ = 640;
      height_ = 480;
      cellWidth_ = 8;
      cellHeight_ = 16;
      break;
  }
  ResetPalette();
  Clear();
  return true;
}

void Graphics::Clear() {
  ++version_;
  // A fresh framebuffer each time: back in text mode the last graphics
  // mode's (300 kB for VGA) is given back, not kept for later.
  pixels_.Reset(static_cast<size_t>(width_) * height_);
  largestFramebuffer_ = std::max(largestFramebuffer_, pixels_.size());
  text_.assign(kScreenRows * kScreenCols, 0);
  penX_ = width_ / 2;
  penY_ = height_ / 2;
}

Graphics::Pixels& Graphics::Pixels::operator=(const Pixels& other) {
  if (this == &other) return *this;
  Reset(other.size_);
  if (size_ > 0) std::memcpy(data_.get(), other.data_.get(), size_);
  return *this;
}

void Graphics::Pixels::Reset(std::size_t size) {
  data_.reset();
  size_ = 0;
  if (size == 0) return;
  data_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
  if (!data_) throw std::bad_alloc();
  size_ = size;
}

void Graphics::ResetPalette() { std::copy(std::begin(kDefaultEgaPalette), std::end(kDefaultEgaPalette), palette_); }

void Graphics::SetPalette(int entry, int egaColor) {
  ++version_;
  if (entry >= 0 && entry < 16 && egaColor >= 0 && egaColor < 64) palette_[entry] = egaColor;
}
int Graphics::PaletteEntry(int entry) const { return entry >= 0 && entry < 16 ? palette_[entry] : 0; }

// Hercules and CGA have one foreground: every attribute but 0 lights a pixel.
int Graphics::StoredAttribute(int attr) const {
  const int a = attr & 15;
  if (mode_ == GraphicsMode::Hercules || mode_ == GraphicsMode::Cga) return a != 0 ? 1 : 0;
  return a;
}

Rgb Graphics::AttributeRgb(int attr) const {
  if (mode_ == GraphicsMode::Hercules || mode_ == GraphicsMode::Cga)
    return StoredAttribute(attr) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  return EgaColorRgb(palette_[attr & 15]);
}

void Graphics::PSet(int x, int y, int attr) {
  ++version_;
  penX_ = x;
  penY_ = y;
  if (x >= 0 && y >= 0 && x < width_ && y < height_)
    pixels_[static_cast<size_t>(y) * width_ + x] = static_cast<std::uint8_t>(StoredAttribute(attr));
}

void Graphics::Line(int x1, int y1, int x2, int y2, int attr) {
  ++version_;
  const bool allLeft = x1 < 0 && x2 < 0, allRight = x1 >= width_ && x2 >= width_;
  const bool allAbove = y1 < 0 && y2 < 0, allBelow = y1 >= height_ && y2 >= height_;
  if (allLeft || allRight || allAbove || allBelow) {  // nothing of it is on the screen
    penX_ = x2;
    penY_ = y2;
    return;
  }
  // Bresenham; both end points are drawn.
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  long long err = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    PSet(x, y, attr);
    if (x == x2 && y == y2) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Scan-line fill with an explicit stack and a visited map: no recursion, and
// it ends even when the fill colour is already inside the area. Areas join
// only through the four neighbours, so a 45-degree stroke holds the paint.
void Graphics::Paint(int x, int y, int fill, int border) {
  ++version_;
  fill = StoredAttribute(fill);
  border = StoredAttribute(border);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const auto at = [this](int px, int py) { return static_cast<size_t>(py) * width_ + px; };
  std::vector<bool> seen(pixels_.size(), false);
  const auto open = [&](int px, int py) { return !seen[at(px, py)] && pixels_[at(px, py)] != border; };
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < width_ - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      pixels_[at(px, sy)] = static_cast<std::uint8_t>(fill);
      seen[at(px, sy)] = true;
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height_) continue;
      for (int px = left; px <= right; ++px)
        if (open(px, ny) && (px == left || !open(px - 1, ny))) stack.emplace_back(px, ny);
    }
  }
  penX_ = x;
  penY_ = y;
}

int Graphics::Point(int x, int y) const {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) return pixels_[static_cast<size_t>(y) * width_ + x];
  return -1;
}

bool Graphics::Draw(std::string_view commands) {
  size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < commands.size() && (commands[pos] == ' ' || commands[pos] == ';')) ++pos;
  };
  const auto readNumber = [&](int& value, bool& signed_) {
    skipBlanks();
    signed_ = false;
    bool negative = false;
    if (pos < commands.size() && (commands[pos] == '+' || commands[pos] == '-')) {
      signed_ = true;
      negative = commands[pos] == '-';
      ++pos;
    }
    const size_t start = pos;
    long long v = 0;
    while (pos < commands.size() && std::isdigit(static_cast<unsigned char>(commands[pos])) && v < 1000000)
      v = v * 10 + (commands[pos++] - '0');
    if (pos == start) return false;
    value = static_cast<int>(negative ? -v : v);
    return true;
  };
  bool blind = false;
  // Moves the pen, drawing the stroke unless the move was prefixed with B.
  const auto strokeTo = [&](int tx, int ty) {
    if (!blind) Line(penX_, penY_, tx, ty, color_);
    penX_ = tx;
    penY_ = ty;
    blind = false;
  };
  for (skipBlanks(); pos < commands.size(); skipBlanks()) {
    const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[pos++])));
    int dx = 0, dy = 0, n = 1;
    bool hasSign = false;
    switch (command) {
      case 'B': blind = true; continue;
      case 'C':
        if (!readNumber(n, hasSign)) return false;
        color_ = n;
        continue;
      case 'M': {
        int mx, my;
        bool ySign;
        if (!readNumber(mx, hasSign)) return false;
        skipBlanks();
        if (pos >= commands.size() || commands[pos] != ',') return false;
        ++pos;
        if (!readNumber(my, ySign)) return false;
        strokeTo(hasSign ? penX_ + mx : mx, hasSign ? penY_ + my : my);
        continue;
      }
      case 'U': dy = -1; break;
      case 'D': dy = 1; break;
      case 'L': dx = -1; break;
      case 'R': dx = 1; break;
      case 'E':
        dx = 1;
        dy = -1;
        break;
      case 'F':
        dx = 1;
        dy = 1;
        break;
      case 'G':
        dx = -1;
        dy = 1;
        break;
      case 'H':
        dx = -1;
        dy = -1;
        break;
      default: return false;
    }
    const size_t before = pos;
    if (!readNumber(n, hasSign)) {
      pos = before;
      n = 1;
    }
    strokeTo(penX_ + dx * n, penY_ + dy * n);
  }
  return true;
}

namespace {

// The eight pixels of a glyph row as eight bytes, 0xFF where lit, the
// leftmost pixel (bit 7) first in memory.
struct GlyphRowMasks {
  std::uint64_t Mask[256];
  GlyphRowMasks() {
    for (int bits = 0; bits < 256; ++bits) {
      std::uint8_t bytes[8];
      for (int px = 0; px < 8; ++px) bytes[px] = ((bits >> (7 - px)) & 1) ? 0xFF : 0;
      std::memcpy(&Mask[bits], bytes, 8);
    }
  }
};
const GlyphRowMasks kGlyphRowMasks;

}  // namespace

void Graphics::DrawGlyph(int row, int col, std::uint8_t ch) {
  const int x0 = (col - 1) * cellWidth_, y0 = (row - 1) * cellHeight_;
  const auto fg = static_cast<std::uint8_t>(StoredAttribute(color_));
  const std::uint64_t fgBytes = 0x0101010101010101ull * fg;
  // 16-row cells show the 14-row glyph with a blank row above and below.
  const int top = cellHeight_ == 16 ? 1 : 0;
  const bool repeatLastColumn = cellWidth_ == 9 && ch >= 192 && ch <= 223;
  const int columns = std::min(cellWidth_, width_ - x0);
  const int rows = std::min(cellHeight_, height_ - y0);
  // Every text print on a graphics screen lands here (the message line is
  // cleared several times a reading): a glyph row goes out as one 8-byte
  // store where the whole cell fits.
  for (int py = 0; py < rows; ++py) {
    int bits = 0;
    if (cellHeight_ == 8) {
      bits = kConsoleFont8[ch][py];
    } else if (py - top >= 0 && py - top < 14) {
      bits = kConsoleFont14[ch][py - top];
    }
    std::uint8_t* out = &pixels_[static_cast<size_t>(y0 + py) * width_ + x0];
    const std::uint64_t rowBytes = kGlyphRowMasks.Mask[bits] & fgBytes;
    if (columns >= 8) {
      std::memcpy(out, &rowBytes, 8);
    } else {
      std::memcpy(out, &rowBytes, static_cast<std::size_t>(columns));
    }
    if (columns > 8) out[8] = (repeatLastColumn && (bits & 1)) ? fg : 0;
  }
}

void Graphics::PrintText(int row, int col, std::string_view cp437) {
  ++version_;
  for (char c : cp437) {
    if (row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols) {
      const auto ch = static_cast<std::uint8_t>(c);
      text_[(row - 1) * kScreenCols + col - 1] = ch;
      if (Active()) DrawGlyph(row, col, ch);
    }
    ++col;
  }
}

std::uint8_t Graphics::TextAt(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return 0;
  return text_[(row - 1) * kScreenCols + col - 1];
}

// One text cell of the terminal view: the printed character, or the cell's
// pixels as 2 x 4 braille dots (a dot is lit when any pixel of its part is).
DisplayCell Graphics::GridCell(int row, int col, bool color) const {
  DisplayCell cell;
  const int x0 = col * cellWidth_, y0 = row * cellHeight_;
  int dots = 0;
  int count[16] = {};
  for (int py = 0; py < cellHeight_ && y0 + py < height_; ++py)
    for (int px = 0; px < cellWidth_ && x0 + px < width_; ++px) {
      const int a = pixels_[static_cast<size_t>(y0 + py) * width_ + x0 + px];
      if (a == 0) continue;
      ++count[a & 15];
      const int dotCol = px * 2 / cellWidth_, dotRow = py * 4 / cellHeight_;
      dots |= 1 << (dotRow < 3 ? dotRow + 3 * dotCol : 6 + dotCol);
    }
  const char32_t glyph = Cp437ToUnicode(text_[row * kScreenCols + col]);
  // A cell without lit pixels is a plain blank, so text around it reads.
  cell.Glyph = glyph != U' ' ? glyph : dots == 0 ? U' ' : static_cast<char32_t>(0x2800 + dots);
  const bool paletted = mode_ == GraphicsMode::Ega || mode_ == GraphicsMode::Vga;
  if (!color || !paletted) {
    cell.Fg = 15;
    cell.Bg = 0;
    return cell;
  }
  int fgAttr = color_ & 15;
  for (int a = 1, most = 0; a < 16; ++a)
    if (count[a] > most) {
      most = count[a];
      fgAttr = a;
    }
  cell.Fg = static_cast<std::uint8_t>(NearestPcColor(AttributeRgb(fgAttr)));
  cell.Bg = static_cast<std::uint8_t>(NearestPcColor(AttributeRgb(0)));
  return cell;
}

DisplayGrid Graphics::ToGrid(bool color) const {
  DisplayGrid grid;
  if (!Active()) return grid;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) grid.Cells[r][c] = GridCell(r, c, color);
  return grid;
}

}  // namespace vtx
