// Placeholder framebuffer; the drawing primitives come with the graphics work.
#include "platform/graphics.h"

namespace vtx {

// Zero marks a cell where nothing has been printed.
Graphics::Graphics() : text_(kScreenRows * kScreenCols, 0) {}

bool Graphics::SetMode(GraphicsMode mode) {
  // Text is always accepted; another mode needs canSet_ to be set and to agree. A refusal leaves
  // the mode, sizes and contents as they were.
  if (mode != GraphicsMode::Text && (!canSet_ || !canSet_(mode))) return false;
  mode_ = mode;
  switch (mode) {
    // With no width or height the pixel buffer becomes empty, so PSet ignores every point and
    // Point gives -1.
    case GraphicsMode::Text: width_ = height_ = 0; break;
    case GraphicsMode::Hercules: width_ = 720; height_ = 348; cellWidth_ = 9; cellHeight_ = 14; break;
    case GraphicsMode::Cga: width_ = 640; height_ = 200; cellWidth_ = 8; cellHeight_ = 8; break;
    case GraphicsMode::Ega: width_ = 640; height_ = 350; cellWidth_ = 8; cellHeight_ = 14; break;
    case GraphicsMode::Vga: width_ = 640; height_ = 480; cellWidth_ = 8; cellHeight_ = 16; break;
  }
  Clear();
  return true;
}

void Graphics::Clear() {
  pixels_.assign(static_cast<size_t>(width_) * height_, 0);
  text_.assign(kScreenRows * kScreenCols, 0);
}

void Graphics::SetPalette(int entry, int egaColor) {
  if (entry >= 0 && entry < 16) palette_[entry] = egaColor;
}
int Graphics::PaletteEntry(int entry) const { return entry >= 0 && entry < 16 ? palette_[entry] : 0; }

void Graphics::PSet(int x, int y, int attr) {
  // Pixels lie row by row: at width 640, x 10 and y 2 is index 1290. Points outside are dropped.
  if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = attr;
}
void Graphics::Line(int, int, int, int, int) {}
void Graphics::Paint(int, int, int, int) {}
int Graphics::Point(int x, int y) const {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) return pixels_[y * width_ + x];
  // Tells a point outside the screen from one with attribute 0.
  return -1;
}

void Graphics::PrintText(int row, int col, std::string_view cp437) {
  // Rows and columns count from 1. The column moves on even for characters that do not fit, so
  // text is clipped, not wrapped: from column 0 the first character is lost and the second lands
  // in column 1.
  for (char c : cp437) {
    if (row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols)
      text_[(row - 1) * kScreenCols + col - 1] = static_cast<std::uint8_t>(c);
    ++col;
  }
}

std::uint8_t Graphics::TextAt(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return 0;
  return text_[(row - 1) * kScreenCols + col - 1];
}

DisplayGrid Graphics::ToGrid(bool) const { return DisplayGrid{}; }

}  // namespace vtx
