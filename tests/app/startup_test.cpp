#include "app/startup.h"
#include "ui/background_screen.h"

#include <gtest/gtest.h>

#include "tests/support/graphics_card_names.h"
#include "tests/support/world.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using test::ScenarioTest;
using test::World;

class Startup : public ScenarioTest {};

TEST_F(Startup, TextTitleWaitsAboutEightSecondsWithoutAKey) {
  World w;
  w.host.PressEsc(60);  // long after the title
  w.host.Type("y");
  ShowTitleScreen(w.ctx);
  // 66 steps of 0.12 s; each Delay ends at the first clock tick past its
  // time, three ticks of 1/18.2 s, as on the PC.
  EXPECT_GT(w.host.Elapsed(), 7.92);
  EXPECT_LT(w.host.Elapsed(), 66 * 3 / 18.2 + 0.1);
  EXPECT_EQ(w.Row(12, 23, 58), "D e l v a n e    I n s t r u m e n t");
  EXPECT_EQ(w.Row(14, 21, 59), kProgramTitle);
  EXPECT_EQ(w.Row(15, 33, 47), "V 1.36  6/22/99");
}

TEST_F(Startup, AKeyEndsTheTitleAtTheNextStepAndIsConsumed) {
  World w;
  w.host.Press(Key::Ascii(ascii::Enter), 1.0);
  ShowTitleScreen(w.ctx);
  EXPECT_GT(w.host.Elapsed(), 1.0);
  EXPECT_LT(w.host.Elapsed(), 1.0 + 0.12 + 2 / 18.2);
  EXPECT_FALSE(w.ctx.pump.KeyWaiting());
}

TEST_F(Startup, BackgroundScreenHasTitleShadeAndBlueMessageLine) {
  World w;
  DrawBackgroundScreen(w.ctx);
  EXPECT_EQ(w.Row(1), std::string(20, ' ') + kProgramTitle + std::string(21, ' '));
  EXPECT_EQ(w.Attr(1, 80), MakeAttribute(15, 1));
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(w.Row(r), std::string(80, '\xB1')) << r;
  EXPECT_EQ(w.Attr(24, 80), MakeAttribute(7, 0));
  EXPECT_EQ(w.Row(25), std::string(80, ' '));
  EXPECT_EQ(w.Attr(25, 80), MakeAttribute(15, 1));
  EXPECT_EQ(w.ctx.screen.CurrentColors, BackgroundColors);
  EXPECT_FALSE(w.ctx.text.CursorVisible);
}

TEST_F(Startup, WithoutGraphicsTheAdapterIsEmpty) {
  World w;
  DetectGraphicsAdapter(w.ctx);
  EXPECT_EQ(w.ctx.GraphicsAdapter, GraphicsCard::None);
  EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Correct);
  EXPECT_FALSE(w.ctx.graphics.Active());
}

TEST_F(Startup, LastModeThatCanBeSetNamesTheAdapter) {
  struct Case {
    std::vector<GraphicsMode> Allowed;
    GraphicsCard Adapter;
  };
  const Case cases[] = {
      {{GraphicsMode::Cga, GraphicsMode::Ega, GraphicsMode::Vga}, GraphicsCard::Vga},
      {{GraphicsMode::Cga, GraphicsMode::Ega}, GraphicsCard::Ega},
      {{GraphicsMode::Cga}, GraphicsCard::Cga},
      {{GraphicsMode::Hercules}, GraphicsCard::Hgc},
  };
  for (const Case& c : cases) {
    World w;
    w.ctx.graphics.SetModeFilter([&](GraphicsMode m) {
      return std::find(c.Allowed.begin(), c.Allowed.end(), m) != c.Allowed.end();
    });
    DetectGraphicsAdapter(w.ctx);
    EXPECT_EQ(w.ctx.GraphicsAdapter, c.Adapter);
    EXPECT_FALSE(w.ctx.graphics.Active());
    EXPECT_TRUE(w.host.Tones().empty());  // failed probes are silent
    // The probe asks each mode and sets none: no framebuffer was spent.
    EXPECT_EQ(w.ctx.graphics.LargestFramebuffer(), 0u);
  }
}

TEST_F(Startup, EscAsksToQuitAnyOtherKeyReturnsToItemOneAndYQuits) {
  World w;
  w.host.Type(" ");  // ends the title
  const Key down = Key::Extended(scan::Down);
  w.host.Press(down);
  w.host.PressEsc();
  w.host.Type("n");  // back to the menu
  w.host.Type("y");  // Exit Program? no: 'y' in the menu is no item letter
  w.host.PressEsc();
  EXPECT_THROW(RunProgram(w.ctx), test::ScriptEnded);
  // The quit box was answered with n, the menu came back with item 1
  // highlighted, then ESC asked again and the script ended at the question.
  EXPECT_EQ(w.Row(12, 35, 45), "Quit (Y/N)?");
  EXPECT_EQ(w.Row(11, 33, 47), "\xC9" + std::string(13, '\xCD') + "\xBB");
  EXPECT_EQ(w.Attr(12, 35), MakeAttribute(15, 4));
}

TEST_F(Startup, ConfirmedQuitClearsTheScreenAndReturns) {
  World w;
  w.host.Type(" ");
  w.host.PressEsc();
  w.host.Type("Y");
  RunProgram(w.ctx);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(w.Row(r), std::string(80, ' '));
}

TEST_F(Startup, ExitProgramItemAsksTheSameQuestion) {
  World w;
  w.host.Type(" ");
  w.host.Press(Key::Extended(scan::End));
  w.host.PressEnter();
  w.host.Type("y");
  RunProgram(w.ctx);
  EXPECT_FALSE(w.host.KeysLeft());
}

TEST_F(Startup, MainMenuHighlightStartsOnItemOneAfterASubMenu) {
  World w;
  w.host.Type(" ");
  w.host.Press(Key::Extended(scan::Down));
  w.host.Press(Key::Extended(scan::Down));
  w.host.Press(Key::Extended(scan::Down));
  w.host.PressEnter();  // Configuration
  w.host.PressEsc();    // leave it unchanged
  EXPECT_THROW(RunProgram(w.ctx), test::ScriptEnded);
  EXPECT_EQ(w.Attr(11, 29), MakeAttribute(0, 7));
  EXPECT_EQ(w.Attr(14, 29), MakeAttribute(15, 1));
}

TEST_F(Startup, AMenuWaitSleepsInThePump) {
  World w;
  w.host.Type(" ");
  w.host.PressEsc(3600);  // an hour in the menu
  w.host.Type("y");
  RunProgram(w.ctx);
  EXPECT_LT(w.host.Waits(), 200);
}

}  // namespace
}  // namespace vtx
