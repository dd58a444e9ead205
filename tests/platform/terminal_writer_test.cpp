// The terminal writer's bytes: what each kind of change costs on the real
// entries, and the rules the bytes keep (one SGR per change, no reset at the
// end, the scroll region kept and given back, the cursor, the margins).
#include "platform/terminal/terminal_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <sstream>

namespace vtx {
namespace {

TerminalStrings Entry(const std::string& term) {
  std::optional<TerminalStrings> s = LoadTerminalStrings(term);
  EXPECT_TRUE(s.has_value()) << term;
  return s.value_or(TerminalStrings{});
}

// Bytes with ESC and the other controls made readable, for messages.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b == 27) {
      out += "\\e";
    } else if (b >= 32 && b < 127) {
      out += static_cast<char>(b);
    } else {
      char text[8];
      std::snprintf(text, sizeof text, "\\x%02x", b);
      out += text;
    }
  }
  return out;
}

void Text(DisplayGrid& g, int r, int c, const std::u32string& text, std::uint8_t fg, std::uint8_t bg) {
  for (std::size_t i = 0; i < text.size() && c + static_cast<int>(i) < kScreenCols; ++i)
    g.Cells[r][c + i] = DisplayCell{text[i], fg, bg, false};
}

void Fill(DisplayGrid& g, int r0, int r1, int c0, int c1, char32_t ch, std::uint8_t fg, std::uint8_t bg) {
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) g.Cells[r][c] = DisplayCell{ch, fg, bg, false};
}

std::u32string Ascii(const std::string& s) { return std::u32string(s.begin(), s.end()); }

void Frame(DisplayGrid& g, int top, int bottom, int left, int right, std::uint8_t fg, std::uint8_t bg) {
  Fill(g, top, bottom, left, right, U' ', fg, bg);
  for (int c = left + 1; c < right; ++c) g.Cells[top][c].Glyph = g.Cells[bottom][c].Glyph = U'═';
  for (int r = top + 1; r < bottom; ++r) g.Cells[r][left].Glyph = g.Cells[r][right].Glyph = U'║';
  g.Cells[top][left].Glyph = U'╔';
  g.Cells[top][right].Glyph = U'╗';
  g.Cells[bottom][left].Glyph = U'╚';
  g.Cells[bottom][right].Glyph = U'╝';
}

// The data table: a title line, column heads, a framed list of readings
// from `first` on, and the line with the position.
DisplayGrid Table(int first) {
  DisplayGrid g;
  Fill(g, 0, 24, 0, 79, U'░', 7, 1);
  Text(g, 0, 0, Ascii("  VTX Data Table      File: SITE0412.DAT                                        "), 0, 7);
  Frame(g, 2, 22, 2, 77, 15, 1);
  Text(g, 3, 4, Ascii(" No.   Date       Time      Level (ug/m3)   Note"), 14, 1);
  for (int r = 4; r < 22; ++r) {
    const int n = first + r - 4;
    std::ostringstream line;
    line << (n < 100 ? " " : "") << (n < 10 ? " " : "") << n << "   24/12/26   " << 10 + n % 10 << ":" << 10 + n % 50
         << ":00     " << (n * 37 % 997) / 10.0 << (n % 7 == 0 ? "           ALARM" : "");
    Text(g, r, 4, Ascii(line.str()), 15, 1);
  }
  Text(g, 23, 2, Ascii("Record " + std::to_string(first + 1) + " of 480"), 15, 1);
  Fill(g, 24, 24, 0, 79, U' ', 0, 3);
  Text(g, 24, 1, Ascii("PgUp PgDn Home End  Esc: menu"), 0, 3);
  return g;
}

// The alarm log viewer: a full-width framed list of the log's lines.
DisplayGrid AlarmLog(int first) {
  DisplayGrid g;
  Fill(g, 0, 24, 0, 79, U' ', 7, 0);
  Text(g, 0, 0, Ascii(" ALARM.LOG                                                                      "), 0, 7);
  Frame(g, 1, 23, 0, 79, 11, 0);
  for (int r = 2; r < 23; ++r) {
    const int n = first + r - 2;
    std::ostringstream line;
    line << "24/12/26 " << 10 + n % 12 << ":" << 10 + n * 7 % 50 << ":" << 10 + n % 49 << "  ALARM "
         << (n % 2 ? "ON " : "OFF") << "  level " << 20 + n * 13 % 80 << ".0 ug/m3  limit 25.0 ug/m3  run "
         << 100 + n / 5;
    Text(g, r, 2, Ascii(line.str()), 7, 0);
  }
  Text(g, 24, 0, Ascii(" Line " + std::to_string(first + 1) + " of 212"), 14, 0);
  return g;
}

// The main menu: a box of items over the background, the bar on one item.
DisplayGrid Menu(int item) {
  DisplayGrid g;
  Fill(g, 0, 24, 0, 79, U'▒', 1, 0);
  Text(g, 0, 0, Ascii("  VTX 1.0                                                      Mercury Analyser "), 15, 4);
  Frame(g, 6, 15, 28, 51, 15, 1);
  const char* items[] = {"Operate", "Files", "Data Logger", "Configuration", "Print", "Quit"};
  for (int i = 0; i < 6; ++i) {
    const bool on = i == item;
    Fill(g, 8 + i, 8 + i, 30, 49, U' ', on ? 0 : 15, on ? 7 : 1);
    Text(g, 8 + i, 32, Ascii(items[i]), on ? 0 : 15, on ? 7 : 1);
  }
  return g;
}

// The live graph: axes and a curve of braille dots, readings from `first`,
// one column a reading, and the latest value in the title.
DisplayGrid Graph(int readings) {
  DisplayGrid g;
  Fill(g, 0, 24, 0, 79, U' ', 15, 1);
  Text(g, 0, 0,
       Ascii("  Live  " + std::to_string(readings * 3 % 100) + ".4 ug/m3   run 12  sample " + std::to_string(readings)),
       15, 1);
  for (int r = 2; r < 22; ++r) g.Cells[r][6].Glyph = U'│';
  for (int c = 6; c < 78; ++c) g.Cells[22][c].Glyph = U'─';
  // The newest reading's column is drawn whole: the curve's dot, the
  // dotted grid above it and the fill below.
  for (int k = 0; k < readings && k < 70; ++k) {
    const int level = 2 + (k * 7 + k * k) % 19;
    for (int r = 2; r < 22; ++r)
      g.Cells[r][7 + k] = r < level ? DisplayCell{r % 4 == 0 ? U'⠒' : U' ', 7, 1, false}
                                    : DisplayCell{r == level ? U'⣀' : U'⣿', 14, 1, false};
  }
  return g;
}

struct Figure {
  std::string Name;
  std::string Term;
  std::vector<DisplayGrid> Before;  // drawn first, in order
  DisplayGrid After;                // the change measured
  std::size_t Goal;
};

void PrintTo(const Figure& f, std::ostream* os) { *os << f.Name << " on " << f.Term; }

class WriterFigure : public ::testing::TestWithParam<Figure> {};

TEST_P(WriterFigure, TheChangeCostsNoMoreThanItsGoal) {
  const Figure& f = GetParam();
  TerminalWriter writer(Entry(f.Term), ColourMode::Sixteen);
  writer.Enter();
  for (const DisplayGrid& g : f.Before) writer.Draw(g, kScreenRows);
  const std::size_t bytes = writer.Draw(f.After, kScreenRows).size();
  std::cout << "[ figure   ] " << f.Name << " on " << f.Term << ": " << bytes << " B (goal " << f.Goal << ")\n";
  EXPECT_LE(bytes, f.Goal);
}

std::vector<Figure> Figures() {
  std::vector<Figure> out;
  for (const std::string term : {"xterm-256color", "tmux-256color"}) {
    const std::string t = term == "xterm-256color" ? "Xterm" : "Tmux";
    // Steady: the line before went the same way.
    out.push_back({t + "TableOneLineDown", term, {Table(40), Table(41)}, Table(42), 130});
    out.push_back({t + "TableOneLineUp", term, {Table(42), Table(41)}, Table(40), 130});
    out.push_back({t + "AlarmLogOneLine", term, {AlarmLog(30), AlarmLog(31)}, AlarmLog(32), 140});
    out.push_back({t + "MenuMove", term, {Menu(1)}, Menu(2), 75});
    out.push_back({t + "GraphOneReading", term, {Graph(39), Graph(40)}, Graph(41), 160});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, WriterFigure, ::testing::ValuesIn(Figures()),
                         [](const ::testing::TestParamInfo<Figure>& info) { return info.param.Name; });

// A writer that has drawn the blank grid (white on black) once.
TerminalWriter Started(const TerminalStrings& strings, ColourMode mode) {
  TerminalWriter writer(strings, mode);
  writer.Enter();
  writer.Draw(DisplayGrid{}, kScreenRows);
  return writer;
}

TEST(TerminalWriter, OneCombinedSgrCarriesOnlyWhatChanges) {
  TerminalWriter writer = Started(Entry("xterm-256color"), ColourMode::Sixteen);
  DisplayGrid g;
  Text(g, 0, 0, U"A", 15, 1);
  EXPECT_EQ(writer.Draw(g, kScreenRows), "\033[H\033[97;44mA");
  g.Cells[0][1] = DisplayCell{U'B', 15, 4, true};  // the background and blink change, not the foreground
  EXPECT_EQ(writer.Draw(g, kScreenRows), "\033[5;41mB");
  g.Cells[0][2] = DisplayCell{U'C', 15, 4, false};  // blink off: from plain, all that is wanted
  EXPECT_EQ(writer.Draw(g, kScreenRows), "\033[0;97;41mC");
}

TEST(TerminalWriter, ADrawEndsWithoutAReset) {
  TerminalWriter writer(Entry("xterm-256color"), ColourMode::Sixteen);
  writer.Enter();
  const std::string bytes = writer.Draw(Menu(1), kScreenRows);
  EXPECT_EQ(bytes.find("\033(B"), std::string::npos);
  EXPECT_NE(bytes.substr(bytes.size() - 1), "m");
  EXPECT_EQ(writer.Draw(Menu(1), kScreenRows), "");  // nothing changed, nothing sent
}

TEST(TerminalWriter, TheScrollRegionStaysSetBetweenScrollsAndLeaveGivesItBack) {
  const TerminalStrings xterm = Entry("xterm-256color");
  TerminalWriter writer(xterm, ColourMode::Sixteen);
  writer.Enter();
  writer.Draw(Table(40), kScreenRows);
  const std::string first = writer.Draw(Table(41), kScreenRows);
  const std::string second = writer.Draw(Table(42), kScreenRows);
  EXPECT_NE(first.find("\033[5;22r"), std::string::npos) << "the rows of the list scroll";
  EXPECT_EQ(second.find('r'), std::string::npos) << "no region set again: " << second;
  EXPECT_NE(second.find('\n'), std::string::npos);
  const std::string leave = writer.Leave();
  EXPECT_EQ(leave.rfind("\033[1;25r", 0), 0u);
  EXPECT_NE(leave.find(xterm.Cnorm), std::string::npos);
  EXPECT_NE(leave.find(xterm.Rmcup), std::string::npos);
}

// The Linux console and the VT100 have no alternate screen to go back from:
// the last screen is cleared in plain attributes, so the shell's prompt
// starts on a clear screen. Where there is one, nothing more is sent.
TEST(TerminalWriter, LeaveClearsTheScreenWhereTheEntryHasNoAlternateScreen) {
  const struct {
    const char* Term;
    const char* Leave;
  } cases[] = {
      {"linux", "\033[1;25r\033[m\017\033[H\033[J\033[?25h\033[?0c"},
      {"vt100", "\033[1;25r\033[m\017\033[H\033[J\033[?1l\033>"},
      {"xterm-256color", "\033[1;25r\033(B\033[m\033[?12l\033[?25h\033[?1l\033>\033[?1049l\033[23;0;0t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Term);
    TerminalWriter writer(Entry(c.Term), ColourMode::Eight);
    writer.Enter();
    writer.Draw(Table(40), kScreenRows);
    writer.Draw(Table(41), kScreenRows);  // a scroll: the region is the list's
    EXPECT_EQ(Visible(writer.Leave()), Visible(c.Leave));
  }
}

TEST(TerminalWriter, LeaveGivesTheFullRegionOfATallerTerminal) {
  TerminalWriter writer(Entry("xterm-256color"), ColourMode::Sixteen, 40);
  writer.Enter();
  writer.Draw(Table(40), kScreenRows);
  writer.Draw(Table(41), kScreenRows);
  EXPECT_EQ(writer.Leave().rfind("\033[1;40r", 0), 0u);
}

TEST(TerminalWriter, TheCursorIsShownAndHiddenOnlyWhenThatChanges) {
  const TerminalStrings xterm = Entry("xterm-256color");
  TerminalWriter writer(xterm, ColourMode::Sixteen);
  writer.Enter();
  DisplayGrid g;
  g.CursorVisible = true;
  g.CursorRow = 5;
  g.CursorCol = 10;
  const std::string shown = writer.Draw(g, kScreenRows);
  EXPECT_NE(shown.find(xterm.Cnorm), std::string::npos);
  EXPECT_NE(shown.find("\033[5;10H"), std::string::npos);
  g.CursorCol = 11;
  EXPECT_EQ(writer.Draw(g, kScreenRows), " ");  // one step on: the blank under it written again
  g.CursorVisible = false;
  EXPECT_EQ(writer.Draw(g, kScreenRows), xterm.Civis);
  EXPECT_EQ(writer.Draw(g, kScreenRows), "");
}

TEST(TerminalWriter, InvalidateDrawsEveryCellAgain) {
  TerminalWriter writer(Entry("xterm-256color"), ColourMode::Sixteen);
  writer.Enter();
  const std::string full = writer.Draw(Menu(1), kScreenRows);
  writer.Invalidate();
  const std::string again = writer.Draw(Menu(1), kScreenRows);
  EXPECT_NE(again.find("\033[H\033[2J"), std::string::npos) << "the unknown screen is cleared";
  EXPECT_GE(again.size(), full.size());
  EXPECT_EQ(writer.Draw(Menu(1), kScreenRows), "");
}

TEST(TerminalWriter, WithoutDelayedWrapTheBottomRightCellIsWrittenWithMarginsOff) {
  TerminalStrings vt = Entry("vt100");
  vt.Xenl = false;
  TerminalWriter writer(vt, ColourMode::None);
  writer.Enter();
  DisplayGrid g;
  g.Cells[24][79].Glyph = U'X';
  g.Cells[10][79].Glyph = U'Y';  // a last column elsewhere wraps harmlessly
  const std::string bytes = writer.Draw(g, kScreenRows);
  EXPECT_NE(bytes.find(vt.Rmam + "X" + vt.Smam), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find(vt.Rmam + "Y"), std::string::npos);
  // An entry that cannot turn the margins off leaves that cell unwritten.
  vt.Rmam.clear();
  vt.Smam.clear();
  TerminalWriter bare(vt, ColourMode::None);
  bare.Enter();
  EXPECT_EQ(bare.Draw(g, kScreenRows).find('X'), std::string::npos);
}

TEST(TerminalWriter, EightColoursShowBrightForegroundsBold) {
  TerminalWriter writer = Started(Entry("linux"), ColourMode::Eight);
  DisplayGrid g;
  Text(g, 0, 0, U"A", 14, 1);  // yellow on blue
  EXPECT_EQ(writer.Draw(g, kScreenRows), "\033[H\033[1;33;44mA");
  Text(g, 0, 1, U"B", 6, 9);  // brown on bright blue: no bold, blue
  EXPECT_EQ(writer.Draw(g, kScreenRows), "\033[0;33;44mB");
}

TEST(TerminalWriter, NoColoursShowTheHighlightBackgroundsReversed) {
  TerminalWriter writer(Entry("xterm-256color"), ColourMode::None);
  writer.Enter();
  DisplayGrid g;
  Text(g, 0, 0, U"A", 0, 7);
  Text(g, 0, 1, U"B", 15, 4);
  Text(g, 0, 2, U"C", 15, 1);
  EXPECT_EQ(writer.Draw(g, kScreenRows), "\033[7mAB\033[mC");
}

TEST(TerminalWriter, EntriesWithoutPlainSgrGetTheirStringsOneByOne) {
  TerminalStrings odd = Entry("xterm-256color");
  odd.Bold = "\033[1m\017";  // not a plain SGR
  TerminalWriter writer = Started(odd, ColourMode::Eight);
  DisplayGrid g;
  Text(g, 0, 0, U"A", 14, 1);
  EXPECT_EQ(writer.Draw(g, kScreenRows), "\033[H\033[1m\017\033[33m\033[44mA");
}

TEST(TerminalWriter, AControlGlyphNeverReachesTheTerminal) {
  TerminalWriter writer(Entry("xterm-256color"), ColourMode::None);
  writer.Enter();
  DisplayGrid g;
  g.Cells[0][0].Glyph = U'\033';
  g.Cells[0][1].Glyph = 0x9B;  // C1 CSI
  EXPECT_EQ(writer.Draw(g, kScreenRows), "??");
}

TEST(TerminalWriter, AFoldedScreenDrawsOnly24Rows) {
  TerminalWriter writer(Entry("xterm-256color"), ColourMode::Sixteen, 24);
  writer.Enter();
  DisplayGrid g;
  Text(g, 24, 0, U"Z", 15, 1);
  EXPECT_EQ(writer.Draw(g, 24).find('Z'), std::string::npos);
}

}  // namespace
}  // namespace vtx
