// The "Data Logger Menu": where it stands, what its items run, and that it
// comes back after each of them until "Previous Menu" or ESC.
#include <gtest/gtest.h>

#include "logger/logger_menu.h"
#include "tests/logger/logger_support.h"
#include "core/keys.h"

namespace vtx {
namespace {

using test::World;

class LoggerMenuTest : public test::ScenarioTest {};

TEST_F(LoggerMenuTest, StandsCentredAtRow10WithItsThreeItems) {
  World w;
  EXPECT_THROW(LoggerMenu(w.ctx), test::ScriptEnded);
  const int top = 10;
  ASSERT_NE(w.Row(top).find("[Data Logger Menu]"), std::string::npos) << w.Row(top);
  EXPECT_NE(w.Row(top + 1).find("Download from Logger"), std::string::npos);
  EXPECT_NE(w.Row(top + 2).find("Program Data Logger"), std::string::npos);
  EXPECT_NE(w.Row(top + 3).find("Previous Menu"), std::string::npos);
  // Centred: as many columns left of the box as right of it, give or take one.
  const std::string row = w.Row(top);
  const std::size_t left = row.find('\xC9'), right = row.find('\xBB');
  ASSERT_NE(left, std::string::npos);
  EXPECT_LE(std::abs(static_cast<int>(left) - static_cast<int>(79 - right)), 1);
}

TEST_F(LoggerMenuTest, EachItemRunsAndTheMenuComesBackUntilPreviousMenuOrEsc) {
  const Key down = Key::Extended(scan::Down);
  World w;
  w.host.PressEnter();  // Download from Logger
  w.host.PressEsc();    // cancels the file name
  w.host.Press(down);
  w.host.PressEnter();  // Program Data Logger
  w.host.PressEsc();    // aborts in the interval field
  w.host.Press(down);
  w.host.Press(down);
  w.host.PressEnter();  // Previous Menu
  LoggerMenu(w.ctx);
  EXPECT_FALSE(w.host.KeysLeft());
  EXPECT_EQ(w.instrument.ReceivedBytes(), "KO0");  // only the programming talked to the logger

  World w2;
  w2.host.Press(down);
  w2.host.PressEsc();  // ESC acts like the last item
  LoggerMenu(w2.ctx);
  EXPECT_FALSE(w2.host.KeysLeft());
  EXPECT_EQ(w2.instrument.ReceivedBytes(), "");
}

}  // namespace
}  // namespace vtx
