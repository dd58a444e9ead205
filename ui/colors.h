// The colours of the text screens, named by what they paint: the one table
// every screen takes its colours from, so no call site carries a bare pair
// of numbers. Foreground on background, numbers of the standard 16-colour
// text palette (0 black, 1 blue, 4 red, 7 light grey, 14 yellow, 15 white).
// The pairs never change while the program runs.
#pragma once

#include "core/screen_state.h"

namespace vtx {

inline constexpr ColorPair BackgroundColors{7, 0};   // the shade of the work area
inline constexpr ColorPair LineColors{15, 1};        // the title line and the message line
inline constexpr ColorPair WorkAreaColors{15, 1};    // menus, input boxes, the boxes of the screens
inline constexpr ColorPair ValueColors{14, 1};       // a field's value once editing ended; a shown reading
inline constexpr ColorPair EditColors{0, 7};         // a field being edited; the highlighted menu item
inline constexpr ColorPair AlertColors{15, 4};       // the alert line (row 1)
inline constexpr ColorPair WarningColors{15, 4};     // boxes that warn or ask: quit, no port, no graphics
inline constexpr ColorPair ShellScreenColors{7, 0};  // the screen left to the command shell

// The title on row 1 of every screen.
inline constexpr const char* kProgramTitle = "Vantor Communications Interface Program";

}  // namespace vtx
