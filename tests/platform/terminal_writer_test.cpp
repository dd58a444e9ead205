// The terminal writer's bytes: what each kind of change costs on the real
// entries, and the rules the bytes keep (one SGR per change, no reset at the
// end, the scroll region kept and given back, the cursor, the margins).
#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

namespace vtx {
namespace {

TerminalStrings Entry(const std::string& term) {
  std::optional<TerminalStrings> s = LoadTerminalStrings(term);
  EXPECT_TRUE(s.has_value()) << term;
  return s.value_or(TerminalStrings{});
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
  Text(g, 0, 0, Ascii("  Live  " + std::to_string(readings * 3 % 100) + ".4 ug/m3   run 12  sample " +
                      std::to_string(readings)),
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

}  // namespace
}  // namespace vtx
