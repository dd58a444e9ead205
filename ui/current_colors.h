// The current colours: what the next text printed is painted in. A graphics
// screen keeps its own colour, so there the current colours stand still.
#pragma once

#include "ui/colors.h"

namespace vtx {

struct Context;

void SetColors(Context& ctx, int fg, int bg);
inline void SetColors(Context& ctx, ColorPair c) { SetColors(ctx, c.Fg, c.Bg); }

// Remembers the current colours and sets them back when the scope ends, so
// a screen or dialog leaves its caller's colours as it found them. Release
// keeps the colours set now instead, for the paths that end on a repainted
// screen.
class ColorKeeper {
 public:
  explicit ColorKeeper(Context& ctx);
  ~ColorKeeper();
  ColorKeeper(const ColorKeeper&) = delete;
  ColorKeeper& operator=(const ColorKeeper&) = delete;
  void Release() { released_ = true; }

 private:
  Context& ctx_;
  ColorPair saved_;
  bool released_ = false;
};

}  // namespace vtx
