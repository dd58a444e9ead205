// The real program on real terminals: keys that arrive together in one
// read, the screen the program leaves behind where the terminal has no
// alternate screen, and a terminal larger than the 80 x 25 screen.
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/display_grid.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/pty_program.h"
#include "tests/support/tmux_replay.h"

namespace vtx::test {
namespace {

// ---- keys that arrive together -------------------------------------------------

struct TogetherCase {
  const char* Name;
  std::string Bytes;  // written at the main menu in one write
};

void PrintTo(const TogetherCase& c, std::ostream* os) {
  *os << c.Name << " (";
  for (unsigned char b : c.Bytes) {
    if (b == 27) *os << "\\e";
    else if (b == '\r') *os << "\\r";
    else *os << static_cast<char>(b);
  }
  *os << ")";
}

class KeysTogetherE2eTest : public ::testing::TestWithParam<TogetherCase> {};

// Each of these asks "Quit (Y/N)?" with its ESC (or Exit Program) and
// answers it, all in one read of the program's: every key counts, every
// time.
TEST_P(KeysTogetherE2eTest, EndTheProgramFromTheMainMenu) {
  const TogetherCase& c = GetParam();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    TempDirectory dir(TempDirectory::Enter::No);
    PtyProgram program(dir.Path(), std::string(VTX_BINARY_DIR) + "/vtx", {"VTX_ADAPTER=none", "VTX_GRAPHICS=braille"});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForOutput("V 1.36  6/22/99")) << "no title screen";
    ASSERT_TRUE(program.Write("x"));
    ASSERT_TRUE(program.WaitForOutput("Exit Program")) << "no main menu";
    ASSERT_TRUE(program.Write(c.Bytes));
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(status, 10)) << "the program stayed";
    EXPECT_EQ(status, 0);
  }
}

const std::string kOverlongSequence = "\033[" + std::string(100, '1');

INSTANTIATE_TEST_SUITE_P(Keys, KeysTogetherE2eTest,
                         ::testing::Values(TogetherCase{"LetterEscapeY", "a\033y"},
                                           TogetherCase{"UpEscapeY", "\033[A\033y"},
                                           TogetherCase{"DownEscapeY", "\033[B\033y"}, TogetherCase{"EscapeY", "\033y"},
                                           // Up from the first item is Exit Program: the ESC that
                                           // ends the sequence too long to hold starts it.
                                           TogetherCase{"OverlongSequenceUpEnterY", kOverlongSequence + "\033[A\ry"}),
                         [](const ::testing::TestParamInfo<TogetherCase>& info) {
                           return std::string(info.param.Name);
                         });

// Under an entry whose Backspace is ^H (the VT100's), the DEL that most
// terminals send for the key still erases in a field.
class TerminalKeysE2eTest : public E2eTest {};

TEST_F(TerminalKeysE2eTest, DeleteErasesInAFieldWhereTheEntrysBackspaceIsCtrlH) {
  TmuxSession& t = Start({"VTX_ADAPTER=EGA", "VTX_GRAPHICS=braille", "TERM=vt100"});
  ASSERT_TRUE(PassTitle());
  Choose(0);
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  Choose(0);
  ASSERT_TRUE(t.WaitFor("Enter a Filename (8 characters max):")) << Dump();
  t.Type("RUNX");
  ASSERT_TRUE(t.WaitFor("max): RUNX")) << Dump();
  t.SendBytes("7f");
  EXPECT_TRUE(t.WaitUntil([](const ScreenLines& s) {
    for (const std::string& line : s)
      if (line.find("max): RUN ") != std::string::npos) return true;
    return false;
  })) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
  EXPECT_EQ(QuitFromMainMenu(), 0);
}

// ---- the screen left behind ----------------------------------------------------

class TerminalEndE2eTest : public E2eTest {};

// The Linux console and the VT100 have no alternate screen: the program's
// last screen is cleared at the end, and the shell goes on on a clear one.
TEST_F(TerminalEndE2eTest, WithoutAnAlternateScreenTheLastScreenIsCleared) {
  for (const std::string term : {"linux", "vt100"}) {
    SCOPED_TRACE(term);
    TmuxSession& t = Start({"VTX_ADAPTER=none", "TERM=" + term});
    ASSERT_TRUE(PassTitle());
    ASSERT_EQ(QuitFromMainMenu(), 0) << Dump();
    const ScreenLines s = t.Screen();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s[0].rfind("VTX-EXIT=0", 0), 0u) << "the shell's line on the first row\n" << Dump();
    for (std::size_t r = 1; r < s.size(); ++r)
      EXPECT_EQ(s[r].find_first_not_of(' '), std::string::npos) << "row " << r + 1 << "\n" << Dump();
  }
}

// ---- a terminal larger than the screen --------------------------------------------

class LargerTerminalE2eTest : public E2eTest {
 protected:
  // The first cell outside the 80 x 25 screen that is not a blank in the
  // terminal's own colours, "" when there is none. A mark in the last
  // column of every row makes the capture give every cell before it,
  // erased ones too; the cursor and attributes are saved around it.
  std::string ColouredOutside(int columns, int rows) {
    TmuxSession& t = Session();
    std::string marks = "\0337";
    for (int r = 1; r <= rows; ++r) marks += "\033[" + std::to_string(r) + ";" + std::to_string(columns) + "H\033[m|";
    marks += "\0338";
    if (!t.WriteToTerminal(marks)) return "the marks could not be written";
    const bool marked = t.WaitUntil([&](const ScreenLines& s) {
      if (static_cast<int>(s.size()) < rows) return false;
      for (int r = 0; r < rows; ++r)
        if (Columns(s[r], columns, columns) != "|") return false;
      return true;
    });
    if (!marked) return "the marks did not show\n" + Dump();
    std::istringstream capture(t.ScreenWithAttributes());
    std::string line;
    EmulatedCell pen;
    for (int r = 0; r < rows && std::getline(capture, line); ++r) {
      const std::vector<EmulatedCell> cells = ParseCapturedLine(line, columns, pen);
      for (int c = 0; c < columns - 1; ++c) {
        if (r < kScreenRows && c < kScreenCols) continue;
        const EmulatedCell& cell = cells[c];
        if (cell.Glyph != U' ' || cell.Bg != -1 || cell.Rev || cell.Blink)
          return "row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) + ": background " +
                 std::to_string(cell.Bg) + "\n" + Dump();
      }
    }
    return {};
  }
};

// Nothing outside the screen is drawn in any colour: not the title screen's
// bright background, not the title and message lines' blue, on a window of
// 132 x 43 or 200 x 60.
TEST_F(LargerTerminalE2eTest, NothingOutsideTheScreenIsColoured) {
  for (const auto& [columns, rows] : {std::pair{132, 43}, std::pair{200, 60}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    TmuxSession& t = Start({"VTX_ADAPTER=EGA", "VTX_GRAPHICS=braille"}, columns, rows);
    ASSERT_TRUE(t.WaitFor("V 1.36  6/22/99")) << Dump();
    EXPECT_EQ(ColouredOutside(columns, rows), "") << "the title screen";
    t.Send("x");
    ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
    EXPECT_EQ(ColouredOutside(columns, rows), "") << "the main menu";
    Choose(1);
    ASSERT_TRUE(t.WaitFor("Files Menu")) << Dump();
    EXPECT_EQ(ColouredOutside(columns, rows), "") << "the Files menu";
    t.Send("Escape");
    ASSERT_TRUE(t.WaitUntil(MainMenuShown)) << Dump();
    EXPECT_EQ(QuitFromMainMenu(), 0);
  }
}

}  // namespace
}  // namespace vtx::test
