#include "app/title_logo.h"

namespace vtx {

namespace {

// The three outlines, as turtle strokes from their starting points. Each
// is 60 pixels high; the starting point is a top corner with the inside
// straight below (and right of it for the second and third), where the
// fill starts. The slanted cuts of the first two leave a diagonal slash of
// background between them.
struct Outline {
  int Dx, Dy;           // starting point relative to the base point
  const char* Strokes;  // closed: ends where it started
};
constexpr Outline kOutlines[3] = {
    // x0-60 .. x0+40: a block with its top right corner cut away.
    {0, 0, "F40 D20 L80 H20 U40 R60"},
    // x0+40 .. x0+160: a wide block with its bottom left corner cut away.
    {40, 0, "R120 D60 L80 H40 U20"},
    // x0+170 .. x0+230: a square block with its bottom right corner cut.
    {170, 0, "R60 D40 G20 L40 U60"},
};

}  // namespace

LogoPlacement TitleLogoPlacement(GraphicsCard adapter) {
  switch (adapter) {
    case GraphicsCard::Hgc: return {GraphicsMode::Hercules, 275, 80};
    case GraphicsCard::Cga: return {GraphicsMode::Cga, 235, 20};
    case GraphicsCard::Ega:
    case GraphicsCard::Vga: return {GraphicsMode::Ega, 235, 80};
    case GraphicsCard::None: break;
  }
  return {};
}

void DrawTitleLogo(Graphics& g, GraphicsCard adapter) {
  const LogoPlacement place = TitleLogoPlacement(adapter);
  if (place.Mode == GraphicsMode::Text || !g.SetMode(place.Mode)) return;
  if (place.Mode == GraphicsMode::Ega) {
    g.SetPalette(0, 63);  // bright white background
    g.SetPalette(1, 9);   // bright blue drawing
  }
  g.SetColor(1);
  for (const Outline& o : kOutlines) {
    const int x = place.X0 + o.Dx, y = place.Y0 + o.Dy;
    g.Draw("BM" + std::to_string(x) + "," + std::to_string(y) + o.Strokes);
    g.Paint(x + (o.Dx != 0 ? 1 : 0), y + 1, 1, 1);
  }
  for (const TitleLine& line : kTitleLines) g.PrintText(line.Row, line.Col, line.Text);
}

}  // namespace vtx
