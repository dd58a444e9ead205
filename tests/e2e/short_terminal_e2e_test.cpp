// The program on an 80 x 24 terminal, the size most terminal windows open
// at: every screen shows rows 1-23 in place and the message line on the last
// row (row 24 of the work area, bare shading on the text screens, is given
// up). The same session grown to 25 rows shows the full layout again.
#include <fstream>

#include "records/data_record.h"
#include "tests/e2e/e2e_fixture.h"
#include "util/date_codec.h"

namespace vtx::test {
namespace {

class ShortTerminalE2eTest : public E2eTest {};

const char* const kMenuHint = "=Move | ◄─┘=Select | <ESC>=Exit Menu";

TEST_F(ShortTerminalE2eTest, MainMenuShowsWithTheMessageLineOnTheLastRow) {
  TmuxSession& t = Start({"VTX_ADAPTER=none"}, 80, 24);
  ASSERT_TRUE(PassTitle());
  ScreenLines s = t.Screen();
  ASSERT_EQ(s.size(), 24u) << Dump();
  EXPECT_EQ(Columns(s[0], 21, 59), "Vantor Communications Interface Program");
  EXPECT_NE(s[23].find(kMenuHint), std::string::npos) << Dump();
  EXPECT_EQ(Columns(s[22], 1, 3), "▒▒▒") << "row 23 is the work area's";
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    return s.size() == 25 && s[24].find(kMenuHint) != std::string::npos && Columns(s[23], 1, 3) == "▒▒▒";
  })) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

TEST_F(ShortTerminalE2eTest, ABoxStandsWhereItDoesOn25Rows) {
  TmuxSession& t = Start({"VTX_ADAPTER=none", "VTX_COM2=" + PathOf("no-such-port")}, 80, 24);
  ASSERT_TRUE(PassTitle());
  Choose(0);
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  Choose(1);
  ASSERT_TRUE(t.WaitFor("No Response On ComPort #2")) << Dump();
  ScreenLines s = t.Screen();
  EXPECT_EQ(Columns(s[9], 25, 55), "╔═════════════════════════════╗");
  EXPECT_EQ(Columns(s[10], 25, 55), "║   No Response On ComPort #2 ║");
  EXPECT_EQ(Columns(s[11], 25, 55), "║   Serial Port Not Active    ║");
  EXPECT_EQ(Columns(s[12], 25, 55), "╚═════════════════════════════╝");
  t.Send("x");
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

// The stored data on 24 rows: the table keeps its lines and its key help on
// the last row; on the stored graph the axis title (row 24) and the key help
// (the message line) share the last row, both whole.
TEST_F(ShortTerminalE2eTest, TheTableAndTheStoredGraphKeepEveryText) {
  WriteThreeReadings();
  TmuxSession& t = Start({"VTX_ADAPTER=EGA"}, 80, 24);
  ASSERT_TRUE(PassTitle());
  ASSERT_TRUE(AskForTheRunsTable());
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    return s.size() == 24 &&
           s[23].find("PAGEUP/DWN | P=Print Data | F=Print to Disk | <ESC>=Exit") != std::string::npos;
  })) << Dump();
  EXPECT_NE(Dump().find("10:03:00"), std::string::npos) << "the table's last record\n" << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Files Menu")) << Dump();
  t.Send("Down");
  t.Send("Enter");
  ASSERT_TRUE(t.WaitFor("RUN.001 on ")) << Dump();
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    return s.size() == 24 && s[23].find("Minutes") != std::string::npos &&
           s[23].find("<ESC>= Done | P= Print Graph") != std::string::npos;
  })) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Files Menu")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

}  // namespace
}  // namespace vtx::test
