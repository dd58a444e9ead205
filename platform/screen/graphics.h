// The graphics screen: an in-memory framebuffer per adapter mode. Drawing,
// text at mode rows and columns, reading pixels back (graph printing) and the
// view of it that the terminal shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_grid.h"

namespace vtx {

enum class GraphicsMode { Text, Hercules, Cga, Ega, Vga };

struct Rgb {
  std::uint8_t R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};

// The colour of an EGA colour number 0..63 (bits 0-2 blue, green, red at two
// thirds, bits 3-5 the same at one third).
Rgb EgaColorRgb(int egaColor);
// The PC text colour 0..15 nearest to a colour.
int NearestPcColor(Rgb rgb);

class Graphics {
 public:
  Graphics();

  // Decides which modes can be set (the terminal's abilities, VTX_ADAPTER).
  void SetModeFilter(std::function<bool(GraphicsMode)> canSet) { canSet_ = std::move(canSet); }

  // Switches the screen mode and clears the framebuffer. False when the mode
  // cannot be set; the mode is then unchanged. Text always succeeds.
  bool SetMode(GraphicsMode mode);
  // Whether SetMode would set the mode, without setting it: the start-up
  // probe asks every mode, and no framebuffer is spent on one that may
  // never be entered.
  bool CanSetMode(GraphicsMode mode) const { return mode == GraphicsMode::Text || (canSet_ && canSet_(mode)); }
  // The most bytes the framebuffer has held so far.
  std::size_t LargestFramebuffer() const { return largestFramebuffer_; }
  GraphicsMode Mode() const { return mode_; }
  bool Active() const { return mode_ != GraphicsMode::Text; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }

  void Clear();
  void SetColor(int attr) { color_ = attr; }
  int Color() const { return color_; }
  // EGA palette: attribute entry -> EGA colour 0..63.
  void SetPalette(int entry, int egaColor);
  int PaletteEntry(int entry) const;

  void PSet(int x, int y, int attr);
  void Line(int x1, int y1, int x2, int y2, int attr);
  // Flood fill from (x, y) with fill, stopping at pixels of colour border.
  void Paint(int x, int y, int fill, int border);
  int Point(int x, int y) const;
  // The colour a pixel attribute shows in the current mode (palette applied).
  Rgb AttributeRgb(int attr) const;

  // Turtle drawing from the pen position (the last point drawn or moved to):
  // "M x,y" (absolute, or relative with a sign on x), "U/D/L/R n" straight
  // and "E/F/G/H n" 45-degree strokes (default 1), prefix "B" moves without
  // drawing, "C n" sets the colour. False on a command it cannot read; the
  // strokes before it stay drawn.
  bool Draw(std::string_view commands);

  // Code-page-437 text at the mode's text row and column (1-based), in the
  // current colour on the background.
  void PrintText(int row, int col, std::string_view cp437);
  // The character that text printing left at a text cell, 0 when none.
  std::uint8_t TextAt(int row, int col) const;

  // Grows with every change of the screen, so a renderer can skip a
  // screen that is as it was.
  std::uint64_t Version() const { return version_; }

  // What the terminal shows of the graphics screen: the 80 x 25 text cells
  // of the mode, each the character printed there or else its pixels as
  // 2 x 4 braille dots. With color, EGA and VGA cells take the nearest PC
  // colours of their most common lit attribute on palette entry 0; all
  // else is white on black.
  DisplayGrid ToGrid(bool color) const;

 private:
  std::function<bool(GraphicsMode)> canSet_;
  GraphicsMode mode_ = GraphicsMode::Text;
  std::uint64_t version_ = 0;
  int width_ = 0, height_ = 0, cellWidth_ = 8, cellHeight_ = 8;
  int color_ = 1;
  // The framebuffer: memory that reads as zero until written (calloc), so a
  // cleared screen costs no resident memory until it is drawn on.
  class Pixels {
   public:
    Pixels() = default;
    Pixels(const Pixels& other) { *this = other; }
    Pixels& operator=(const Pixels& other);
    void Reset(std::size_t size);  // every pixel 0
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t& operator[](std::size_t i) { return data_.get()[i]; }
    std::uint8_t operator[](std::size_t i) const { return data_.get()[i]; }

   private:
    struct Free {
      void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], Free> data_;
    std::size_t size_ = 0;
  };
  Pixels pixels_;
  std::size_t largestFramebuffer_ = 0;
  std::vector<std::uint8_t> text_;  // 80 x 25 characters printed
  int palette_[16] = {};
  int penX_ = 0, penY_ = 0;

  int StoredAttribute(int attr) const;
  void ResetPalette();
  void DrawGlyph(int row, int col, std::uint8_t ch);
  DisplayCell GridCell(int row, int col, bool color) const;
};

}  // namespace vtx
