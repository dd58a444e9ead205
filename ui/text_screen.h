// The screen layer under the toolkit: cursor positioning and printing at the
// cursor in the current colours. While a graphics screen is active the text
// goes to the graphics screen's text rows instead.
#pragma once

#include <string_view>

#include "util/screen_position.h"

namespace vtx {

struct Context;

// Moves the print position; a position off the screen is reported to the
// error handler (Illegal Function Call) and the move is skipped.
void Locate(Context& ctx, Row row, Column col);
// Prints code-page-437 bytes at the print position and moves it on.
void Print(Context& ctx, std::string_view text);
void PrintAt(Context& ctx, Row row, Column col, std::string_view text);
// Clears the screen in the current colours (the graphics screen: to colour 0).
void ClearScreen(Context& ctx);
void ShowCursor(Context& ctx, bool visible);

}  // namespace vtx

namespace vtx {
// Shows the screen (text or graphics, whichever is active) at every wait.
void AttachRenderer(Context& ctx);
}  // namespace vtx
