#include "ui/no_response_box.h"

#include <gtest/gtest.h>

#include "tests/support/world.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using test::World;

TEST(NoResponseBox, WipesTheScreenShowsTheRedBoxBeepsAndWaitsForAKey) {
  for (char digit : {'1', '2'}) {
    SCOPED_TRACE(std::string("COM") + digit);
    World w;
    w.ctx.config.PortDigit = digit;
    PrintAt(w.ctx, 2, 1, "the caller's screen");
    EXPECT_THROW(ShowNoResponseBox(w.ctx), test::ScriptEnded);  // waits for the key
    EXPECT_EQ(w.Row(10, 25, 55), "\xC9" + std::string(29, '\xCD') + "\xBB");
    EXPECT_EQ(w.Row(11, 25, 55), std::string("\xBA   No Response On ComPort #") + digit + " \xBA");
    EXPECT_EQ(w.Row(12, 25, 55), "\xBA   Serial Port Not Active    \xBA");
    EXPECT_EQ(w.Attr(11, 27), MakeAttribute(15, 4));
    EXPECT_EQ(w.Row(2), std::string(80, '\xB1'));  // the caller's screen was wiped
    EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos);
    EXPECT_EQ(w.host.Tones().size(), 2u);  // the warning beep
  }
}

TEST(NoResponseBox, TheKeyErasesTheBox) {
  World w;
  w.host.Type("x");
  ShowNoResponseBox(w.ctx);
  EXPECT_FALSE(w.host.KeysLeft());
  for (int r = 10; r <= 14; ++r) EXPECT_EQ(w.Row(r), std::string(80, '\xB1')) << r;
}

}  // namespace
}  // namespace vtx
