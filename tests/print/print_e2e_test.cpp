// The real program in tmux against the real simulator: a short sampling
// run on a CGA screen, halted, and P with VTX_PRINTER naming a file, as a
// new user tries it. The printout in the file is decoded back into pixels,
// and the braille cells those pixels give must be the ones the terminal
// showed. A sampling run goes through its set-up in real time: Slow*.
#include <chrono>
#include <thread>

#include "platform/screen/graphics.h"
#include "tests/e2e/e2e_fixture.h"

namespace vtx::test {
namespace {

using namespace std::string_literals;

const std::string kStart =
                      "\x1b"
                      "A\x08"s,
                  kEnd =
                      "\x1b"
                      "A\x0c\x0c"s;

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

bool IsBraille(const std::string& cell) {
  // U+2800..U+28FF: E2 A0..A3 xx
  return cell.size() == 3 && static_cast<unsigned char>(cell[0]) == 0xE2 &&
         (static_cast<unsigned char>(cell[1]) & 0xFC) == 0xA0;
}

class SlowPrintE2eTest : public E2eTest {};

TEST_F(SlowPrintE2eTest, PrintingTheHaltedLiveGraphToAFileGivesTheGraphOnTheScreen) {
  SimProcess sim;
  ASSERT_FALSE(sim.Pty().empty());
  const std::string printout = PathOf("printout.prn");
  TmuxSession& t = Start({"VTX_COM2=" + sim.Pty(), "VTX_ADAPTER=CGA", "VTX_PRINTER=" + printout});
  ASSERT_TRUE(PassTitle());
  Choose(0);  // Operate Instrument
  ASSERT_TRUE(t.WaitFor("Start Auto Sample")) << Dump();
  Choose(0);
  ASSERT_TRUE(AnswerRunQuestions(".001"));
  // The first reading is due at once; the bounds guard against a hang.
  ASSERT_TRUE(t.WaitUntil([](const ScreenLines& s) { return s.size() > 2 && Columns(s[2], 71, 74) != "    "; }, 90))
      << Dump();
  t.Send("Escape");
  ASSERT_TRUE(t.WaitFor("Test HALTED: <ESC>= Done | P= Print Graph")) << Dump();
  const ScreenLines shown = t.Screen();

  t.Type("p");
  auto printed = [&](const ScreenLines&) {
    const std::string s = ReadFile(printout);
    return s.size() > kEnd.size() && s.compare(s.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
  };
  ASSERT_TRUE(t.WaitUntil(printed, 60)) << Dump();
  ASSERT_TRUE(t.WaitFor("Test HALTED: <ESC>= Done | P= Print Graph")) << Dump();
  t.Send("Escape");

  // Epson bands, CGA: 80 bands of 800 columns, each row 4 times, from the
  // bottom row up.
  const std::string s = ReadFile(printout);
  ASSERT_EQ(s.size(), kStart.size() + 80 * (4 + 800 + 1) + kEnd.size());
  ASSERT_EQ(s.compare(0, kStart.size(), kStart), 0);
  Graphics g;
  g.SetModeFilter([](GraphicsMode) { return true; });
  ASSERT_TRUE(g.SetMode(GraphicsMode::Cga));
  std::size_t pos = kStart.size();
  for (int x = 0; x < 80; ++x) {
    ASSERT_EQ(s.substr(pos, 4), "\x1bL\x20\x03") << "band " << x;
    pos += 4;
    for (int c = 0; c < 800; ++c, ++pos) {
      const auto b = static_cast<std::uint8_t>(s[pos]);
      for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i)) g.PSet(8 * x + i, 199 - c / 4, 1);
    }
    ASSERT_EQ(s[pos++], '\n');
  }
  const DisplayGrid grid = g.ToGrid(false);
  int compared = 0;
  for (int row = 1; row <= 24 && row <= static_cast<int>(shown.size()); ++row) {
    for (int col = 1; col <= 80; ++col) {
      const std::string cell = Columns(shown[row - 1], col, col);
      if (!IsBraille(cell)) continue;
      ++compared;
      EXPECT_EQ(cell, Utf8(grid.Cells[row - 1][col - 1].Glyph)) << "row " << row << " column " << col;
    }
  }
  EXPECT_GT(compared, 60);  // the axes and the ticks at least
}

}  // namespace
}  // namespace vtx::test
