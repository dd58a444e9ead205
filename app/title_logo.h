// The picture of the title screen: the maker's logo and the three title
// lines, drawn on the graphics screen of the detected adapter.
#pragma once

#include "core/graphics_card.h"
#include "platform/screen/graphics.h"

namespace vtx {

struct TitleLine {
  int Row, Col;
  const char* Text;
};

// The three lines under the logo, at rows of the screen mode in use (text
// rows when there is no graphics adapter).
inline constexpr TitleLine kTitleLines[3] = {
    {12, 23, "D e l v a n e    I n s t r u m e n t"},
    {14, 21, "Vantor Communications Interface Program"},
    {15, 33, "V 1.36  6/22/99"},
};

struct LogoPlacement {
  GraphicsMode Mode = GraphicsMode::Text;
  int X0 = 0, Y0 = 0;  // base point of the logo
};

// The title's screen mode and logo base point for an adapter; Text for none
// (no logo).
LogoPlacement TitleLogoPlacement(GraphicsCard adapter);

// Sets the title's mode (and on EGA and VGA its palette) and draws the logo
// and the title lines. Does nothing when the adapter is empty or its mode
// cannot be set; the title then belongs on the text screen.
void DrawTitleLogo(Graphics& g, GraphicsCard adapter);

}  // namespace vtx
