/*
 * Checks when a changed text screen reaches the host as a frame, and where messages go while a
 * graphics screen is active.
 */
#include "ui/text_screen.h"

#include <gtest/gtest.h>

#include "tests/support/world.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using test::World;

TEST(Renderer, PresentsOnlyAScreenThatChanged) {
  World w;
  PrintAt(w.ctx, Row(3), Column(4), "A");
  Delay(w.ctx, 5);
  const long afterFirst = w.host.Frames();
  EXPECT_EQ(afterFirst, 1);
  // Rows and columns count from 1 in the calls and from 0 in the grid, so row 3, column 4 is
  // Cells[2][3].
  EXPECT_EQ(w.host.LastGrid().Cells[2][3].Glyph, U'A');
  Delay(w.ctx, 5);
  EXPECT_EQ(w.host.Frames(), afterFirst);
  ShowCursor(w.ctx, true);
  Delay(w.ctx, 1);
  EXPECT_EQ(w.host.Frames(), afterFirst + 1);
  EXPECT_TRUE(w.host.LastGrid().CursorVisible);
}

TEST(TextScreen, PrintingWhileAGraphicsScreenIsActiveGoesToItsTextRows) {
  World w;
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  w.ctx.graphics.SetMode(GraphicsMode::Cga);
  ShowMessage(w.ctx, "Hello");
  // Five letters centred in 80 columns leave 37 blanks before them, so the H is in column 38.
  EXPECT_EQ(w.ctx.graphics.TextAt(25, 38), 'H');
  EXPECT_EQ(w.Row(25, 38, 42), "     ");  // the text screen is untouched
  double before = w.host.Elapsed();
  ShowMessage(w.ctx, "Again");
  EXPECT_GE(w.host.Elapsed() - before, 0.5);  // a graphics message stands half a second
}

}  // namespace
}  // namespace vtx
