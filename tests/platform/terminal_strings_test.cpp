// The terminfo entries the renderer and key decoder work from, read from the
// machine's terminal database.
#include "platform/terminal/terminal_strings.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

TEST(TerminalStrings, AKnownTypeGivesItsMovesColoursAndKeys) {
  std::optional<TerminalStrings> s = LoadTerminalStrings("xterm-256color");
  ASSERT_TRUE(s.has_value());
  // Rows and columns are passed from zero; the entry's own %i adds one to both, so 3, 4 goes out
  // as 4;5.
  EXPECT_EQ(Expand(s->Cup, 3, 4), "\033[4;5H");
  EXPECT_EQ(Expand(s->Csr, 2, 22), "\033[3;23r");
  // Colours 8 to 15 take the bright codes from 90, so 9 gives 90 + (9 - 8) = 91.
  EXPECT_EQ(Expand(s->Setaf, 9), "\033[91m");
  EXPECT_EQ(Expand(s->Setab, 4), "\033[44m");
  EXPECT_EQ(s->Colors, 256);
  EXPECT_TRUE(s->Am && s->Xenl && s->Bce);
  EXPECT_EQ(s->Keys.Up, "\033OA");
  EXPECT_EQ(s->Keys.F[0], "\033OP");
  EXPECT_EQ(s->Keys.Backspace, "\177");
}

TEST(TerminalStrings, PaddingIsLeftOut) {
  std::optional<TerminalStrings> s = LoadTerminalStrings("vt100");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->Ed, "\033[J");  // "\E[J$<50>" in the entry
  EXPECT_EQ(s->Ri, "\033M");
  // A capability the entry lacks reads as 0 or an empty string, and the load still succeeds.
  EXPECT_EQ(s->Colors, 0);
  EXPECT_EQ(s->Setaf, "");
}

TEST(TerminalStrings, AnUnknownTypeIsNone) {
  EXPECT_FALSE(LoadTerminalStrings("no-such-terminal-type").has_value());
  EXPECT_FALSE(LoadTerminalStrings("").has_value());
}

TEST(TerminalStrings, ReadingOneEntryLeavesAnotherCurrentOneAlone) {
  std::optional<TerminalStrings> tmux = LoadTerminalStrings("tmux-256color");
  std::optional<TerminalStrings> xterm = LoadTerminalStrings("xterm-256color");
  // Both entries are loaded before either is checked, so values of the first overwritten by the
  // second load would show below.
  ASSERT_TRUE(tmux && xterm);
  EXPECT_FALSE(tmux->Bce);
  EXPECT_TRUE(xterm->Bce);
  EXPECT_EQ(tmux->Keys.Home, "\033[1~");
}

}  // namespace
}  // namespace vtx
