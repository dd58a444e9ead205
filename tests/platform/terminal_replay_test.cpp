// The writer's bytes for a run of screens, played into a real terminal
// emulator (tmux): after every step each cell the emulator shows is the
// grid's glyph in the grid's colours and blink, and the cursor is where the
// grid puts it. Only the foreground of a space goes unchecked: it does not
// show. tmux reports no background for the blanks an erase or a scroll left
// at the end of a line; those are checked as blanks, and fully under the
// entry without erases in the background colour (tmux-256color).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <vector>

#include "platform/terminal/terminal_writer.h"
#include "tests/support/tmux_replay.h"

namespace vtx {
namespace {

using test::EmulatedCell;
using test::EmulatedScreen;
using test::TmuxReplay;

constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A step: the grid to draw, and whether the screen is first counted unknown.
struct Step {
  DisplayGrid Grid;
  bool Invalidate = false;
};

// A framed list: a title row with a position, a box from row 2 to 24, and
// lines of text inside it, starting at line `first`.
DisplayGrid FramedList(int first, std::uint8_t bg) {
  DisplayGrid g;
  auto put = [&](int r, int c, char32_t ch, std::uint8_t fg, std::uint8_t b) {
    g.Cells[r][c] = DisplayCell{ch, fg, b, false};
  };
  for (int c = 0; c < kScreenCols; ++c) put(0, c, U' ', 0, 7);
  const std::string title = "Line " + std::to_string(first + 1) + " of 400";
  for (std::size_t i = 0; i < title.size(); ++i) put(0, 2 + static_cast<int>(i), title[i], 0, 7);
  for (int r = 1; r < 24; ++r)
    for (int c = 0; c < kScreenCols; ++c) put(r, c, U' ', 15, bg);
  put(1, 0, U'┌', 15, bg);
  put(1, 79, U'┐', 15, bg);
  put(23, 0, U'└', 15, bg);
  put(23, 79, U'┘', 15, bg);
  for (int c = 1; c < 79; ++c) put(1, c, U'─', 15, bg), put(23, c, U'─', 15, bg);
  for (int r = 2; r < 23; ++r) {
    put(r, 0, U'│', 15, bg);
    put(r, 79, U'│', 15, bg);
    const int line = first + r - 2;
    std::ostringstream text;
    text << (line % 31 + 1) << "/12/26  " << (line % 24) << ":" << (line * 7 % 60) << "  " << (line * 37 % 997) / 10.0
         << " ug/m3";
    const std::string t = text.str();
    for (std::size_t i = 0; i < t.size(); ++i) put(r, 3 + static_cast<int>(i), t[i], line % 5 == 0 ? 14 : 15, bg);
  }
  for (int c = 0; c < kScreenCols; ++c) put(24, c, U' ', 0, 3);
  return g;
}

std::vector<Step> TableScrolls(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Step> steps;
  int first = 100;
  steps.push_back({FramedList(first, 1)});
  for (int i = 0; i < 24; ++i) {
    const int by = static_cast<int>(random() % 3) + 1;
    first += random() % 2 ? by : -by;
    steps.push_back({FramedList(first, 1)});
  }
  return steps;
}

std::vector<Step> RandomEdits(std::uint32_t seed) {
  static const char32_t kGlyphs[] = {U'a', U'Z', U'0', U' ', U' ', U'#', U'│', U'─', U'░', U'▓', U'█', U'é', U'°'};
  std::mt19937 random(seed);
  std::vector<Step> steps;
  DisplayGrid g;
  for (int i = 0; i < 30; ++i) {
    const int edits = static_cast<int>(random() % 60) + 1;
    for (int e = 0; e < edits; ++e) {
      DisplayCell& cell = g.Cells[random() % kScreenRows][random() % kScreenCols];
      cell.Glyph = kGlyphs[random() % std::size(kGlyphs)];
      cell.Fg = static_cast<std::uint8_t>(random() % 16);
      cell.Bg = static_cast<std::uint8_t>(random() % 16);
      cell.Blink = random() % 8 == 0;
    }
    // Runs of one blank in one colour to the end of a row.
    if (random() % 3 == 0) {
      const int r = random() % kScreenRows, from = random() % kScreenCols;
      const auto bg = static_cast<std::uint8_t>(random() % 16);
      for (int c = from; c < kScreenCols; ++c) g.Cells[r][c] = DisplayCell{U' ', 7, bg, false};
    }
    g.CursorVisible = random() % 2 == 0;
    g.CursorRow = static_cast<int>(random() % kScreenRows) + 1;
    g.CursorCol = static_cast<int>(random() % kScreenCols) + 1;
    steps.push_back({g, i == 17});
  }
  return steps;
}

// Screens of a framed list interleaved with colour changes of whole areas,
// blinking cells and the cursor at the position digit.
std::vector<Step> Mixed(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Step> steps;
  int first = 50;
  for (int i = 0; i < 24; ++i) {
    const std::uint8_t bg = i % 8 < 4 ? 1 : 4;
    if (random() % 3 == 0) first += static_cast<int>(random() % 7) - 3;
    DisplayGrid g = FramedList(first, bg);
    if (i % 5 == 2)
      for (int c = 10; c < 30; ++c) g.Cells[12][c].Blink = true;
    if (i % 6 == 3)
      for (int r = 5; r < 9; ++r)
        for (int c = 20; c < 60; ++c) g.Cells[r][c] = DisplayCell{U'▒', 7, 0, false};
    g.CursorVisible = i % 4 != 0;
    g.CursorRow = 1;
    g.CursorCol = 8;
    steps.push_back({g, i == 11});
  }
  return steps;
}

// A scroll leaves the region set to the list's rows; the edits that follow
// sit on both sides of its margins, where a one-line move down at the bottom
// margin would scroll the region, and one up at the top margin would stay.
std::vector<Step> AcrossTheMargins(std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Step> steps;
  int first = 100;
  steps.push_back({FramedList(first, 1)});
  for (int i = 0; i < 12; ++i) {
    first += 1;
    DisplayGrid scrolled = FramedList(first, 1);
    steps.push_back({scrolled});
    DisplayGrid edited = scrolled;
    const int col = static_cast<int>(random() % 70) + 2;
    edited.Cells[1][col + 1] = DisplayCell{U'W', 14, 1, false};   // above the top margin
    edited.Cells[2][col] = DisplayCell{U'Q', 14, 1, false};       // its first row
    edited.Cells[22][col] = DisplayCell{U'X', 14, 1, false};      // the last row
    edited.Cells[23][col + 1] = DisplayCell{U'Y', 14, 1, false};  // below the bottom margin
    edited.Cells[24][col] = DisplayCell{U'Z', 0, 3, false};
    edited.CursorVisible = i % 2 == 0;
    edited.CursorRow = i % 4 < 2 ? 25 : 2;
    edited.CursorCol = col + 1;
    steps.push_back({edited});
  }
  return steps;
}

struct ReplayCase {
  std::string Name;
  std::string Term;
  ColourMode Mode;
  int Rows;  // the terminal's height, and the rows drawn
  std::function<std::vector<Step>(std::uint32_t)> Steps;
  // The entry changed first: a capability taken away, so that the writer
  // draws by its fallback.
  std::function<void(TerminalStrings&)> Change = nullptr;
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.Name << " (" << c.Term << ", " << c.Rows << " rows)"; }

// What the emulator should show for a grid cell in a colour mode.
EmulatedCell Expected(const DisplayCell& cell, ColourMode mode) {
  EmulatedCell e;
  e.Glyph = cell.Glyph;
  e.Blink = cell.Blink;
  const auto colour = [](int pc) { return kTerminalColour[pc & 7] + (pc >= 8 ? 8 : 0); };
  switch (mode) {
    case ColourMode::Sixteen:
      e.Fg = colour(cell.Fg);
      e.Bg = colour(cell.Bg);
      break;
    case ColourMode::Eight:
      e.Fg = kTerminalColour[cell.Fg & 7];
      e.Bold = cell.Fg >= 8;
      e.Bg = kTerminalColour[cell.Bg & 7];
      break;
    case ColourMode::None: e.Rev = cell.Bg == 7 || cell.Bg == 4; break;
  }
  return e;
}

std::string Describe(const EmulatedCell& c) {
  std::ostringstream s;
  s << "U+" << std::hex << static_cast<unsigned>(c.Glyph) << std::dec << " fg " << c.Fg << " bg " << c.Bg
    << (c.Bold ? " bold" : "") << (c.Blink ? " blink" : "") << (c.Rev ? " rev" : "");
  return s.str();
}

// The first differing cell, "" when the screen is the grid.
// hides: the entry can hide the cursor (vt100 cannot).
std::string Difference(const EmulatedScreen& shown, const DisplayGrid& grid, int rows, ColourMode mode, bool hides) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      const EmulatedCell want = Expected(grid.Cells[r][c], mode);
      const EmulatedCell& got = shown.Rows[r][c];
      if (got.Cleared) {
        if (want.Glyph != U' ' || want.Rev || want.Blink)
          return "row " + std::to_string(r) + " col " + std::to_string(c) + ": shows an erased blank, grid " +
                 Describe(want);
        continue;
      }
      bool same = got.Glyph == want.Glyph && got.Bg == want.Bg && got.Blink == want.Blink && got.Rev == want.Rev;
      if (want.Glyph != U' ' || want.Rev) same = same && got.Fg == want.Fg && got.Bold == want.Bold;
      if (!same)
        return "row " + std::to_string(r) + " col " + std::to_string(c) + ": shows " + Describe(got) + ", grid " +
               Describe(want);
    }
  if (hides && shown.CursorVisible != grid.CursorVisible) return "cursor visibility differs";
  if (grid.CursorVisible && (shown.CursorRow != grid.CursorRow - 1 || shown.CursorCol != grid.CursorCol - 1))
    return "cursor at " + std::to_string(shown.CursorRow) + "," + std::to_string(shown.CursorCol) + ", grid " +
           std::to_string(grid.CursorRow - 1) + "," + std::to_string(grid.CursorCol - 1);
  return {};
}

class TerminalReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(TerminalReplay, EveryCellAfterEveryStepIsTheGrids) {
  const ReplayCase& c = GetParam();
  std::optional<TerminalStrings> strings = LoadTerminalStrings(c.Term);
  ASSERT_TRUE(strings.has_value()) << c.Term;
  if (c.Change) c.Change(*strings);
  TmuxReplay emulator(kScreenCols, c.Rows);
  ASSERT_TRUE(emulator.Ready()) << "tmux did not start";
  for (std::uint32_t seed : {1u, 2u}) {
    TerminalWriter writer(*strings, c.Mode, c.Rows);
    ASSERT_TRUE(emulator.Feed(writer.Enter()));
    const std::vector<Step> steps = c.Steps(seed);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].Invalidate) writer.Invalidate();
      ASSERT_TRUE(emulator.Feed(writer.Draw(steps[i].Grid, c.Rows)));
      const std::string diff = Difference(emulator.Screen(), steps[i].Grid, c.Rows, c.Mode, !strings->Civis.empty());
      ASSERT_EQ(diff, "") << "seed " << seed << ", step " << i;
    }
    ASSERT_TRUE(emulator.Feed(writer.Leave()));
  }
}

std::vector<ReplayCase> Cases() {
  std::vector<ReplayCase> cases;
  for (const std::string term : {"xterm-256color", "tmux-256color"}) {
    const std::string t = term == "xterm-256color" ? "Xterm" : "Tmux";
    cases.push_back({t + "TableScrolls", term, ColourMode::Sixteen, 25, TableScrolls});
    cases.push_back({t + "RandomEdits", term, ColourMode::Sixteen, 25, RandomEdits});
    cases.push_back({t + "Mixed", term, ColourMode::Sixteen, 25, Mixed});
    cases.push_back({t + "MixedOn24Rows", term, ColourMode::Sixteen, 24, Mixed});
    cases.push_back({t + "AcrossTheMargins", term, ColourMode::Sixteen, 25, AcrossTheMargins});
  }
  cases.push_back({"XtermEightColours", "xterm-256color", ColourMode::Eight, 25, RandomEdits});
  cases.push_back({"XtermNoColours", "xterm-256color", ColourMode::None, 25, RandomEdits});
  cases.push_back({"Vt100TableScrolls", "vt100", ColourMode::None, 25, TableScrolls});
  cases.push_back({"LinuxEightColoursMixed", "linux", ColourMode::Eight, 25, Mixed});
  // Each way of drawing where the entry lacks what it prefers: rows moved
  // rewritten without a scroll region, moves by address alone, blank ends
  // written out without an erase, one scroll line at a time, the attribute
  // strings one by one.
  const auto without = [](std::initializer_list<std::string TerminalStrings::*> list) {
    return [fields = std::vector(list)](TerminalStrings& s) {
      for (auto f : fields) s.*f = "";
    };
  };
  using T = TerminalStrings;
  cases.push_back({"XtermWithoutScrollRegion", "xterm-256color", ColourMode::Sixteen, 25, Mixed, without({&T::Csr})});
  cases.push_back({"XtermWithoutManyLineScrolls", "xterm-256color", ColourMode::Sixteen, 25, TableScrolls,
                   without({&T::Indn, &T::Rin})});
  cases.push_back({"XtermMovesByAddressOnly", "xterm-256color", ColourMode::Sixteen, 25, Mixed,
                   without({&T::Hpa, &T::Vpa, &T::Cuf, &T::Cub, &T::Cud, &T::Cuu, &T::Cuf1, &T::Cub1, &T::Cud1,
                            &T::Cuu1, &T::Cr, &T::Home})});
  cases.push_back({"XtermRelativeMovesOnly", "xterm-256color", ColourMode::Sixteen, 25, Mixed,
                   without({&T::Hpa, &T::Vpa, &T::Home})});
  cases.push_back({"XtermWithoutErase", "xterm-256color", ColourMode::Sixteen, 25, RandomEdits, without({&T::El})});
  cases.push_back({"XtermOwnAttributeStrings", "xterm-256color", ColourMode::Eight, 25, RandomEdits,
                   [](TerminalStrings& s) { s.Blink += s.Blink; }});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Writer, TerminalReplay, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) { return info.param.Name; });

// ---- a terminal larger than the screen ----------------------------------------

constexpr int kWideCols = 132, kTallRows = 43;

// A graphics screen shown in braille on a bright background (the title
// screen's), then the text screen with a menu on it: title line, shading,
// message line.
std::vector<Step> TitleThenMenu(std::uint32_t seed) {
  std::mt19937 random(seed);
  DisplayGrid title;
  for (auto& row : title.Cells)
    for (auto& cell : row) cell = DisplayCell{random() % 4 == 0 ? U'\u28ff' : U'\u2800', 9, 15, false};
  DisplayGrid menu;
  for (int r = 0; r < kScreenRows; ++r)
    for (auto& cell : menu.Cells[r])
      cell = r == 0 || r == kScreenRows - 1 ? DisplayCell{U' ', 15, 1, false} : DisplayCell{U'\u2592', 7, 0, false};
  const std::u32string name = U"Vantor Communications Interface Program";
  for (std::size_t i = 0; i < name.size(); ++i) menu.Cells[0][20 + i].Glyph = name[i];
  for (int r = 9; r <= 15; ++r)
    for (int c = 26; c <= 53; ++c) menu.Cells[r][c] = DisplayCell{r == 9 || r == 15 ? U'\u2550' : U' ', 15, 1, false};
  return {{title}, {menu}};
}

// What lies past the screen's 80 columns and 25 rows, marked: a character in
// the terminal's last column of every row makes the capture give every cell
// before it, erased ones too, with its colours. The cursor and attributes
// are saved around it, so the writer's next bytes land where it believes.
std::string MarkTheEdges() {
  std::string out = "\0337";
  for (int r = 1; r <= kTallRows; ++r)
    out += "\033[" + std::to_string(r) + ";" + std::to_string(kWideCols) + "H\033[m|";
  return out + "\0338";
}

// The first cell outside the screen that is not a blank in the terminal's
// default colours, "" when there is none.
std::string ColouredOutside(const EmulatedScreen& shown) {
  for (int r = 0; r < kTallRows; ++r)
    for (int c = 0; c < kWideCols - 1; ++c) {
      if (r < kScreenRows && c < kScreenCols) continue;
      const EmulatedCell& got = shown.Rows[r][c];
      if (got.Glyph != U' ' || got.Bg != -1 || got.Rev || got.Blink)
        return "row " + std::to_string(r + 1) + " col " + std::to_string(c + 1) + ": " + Describe(got);
    }
  return {};
}

struct WideCase {
  std::string Name;
  std::string Term;
  ColourMode Mode;
  std::function<std::vector<Step>(std::uint32_t)> Steps;
};

void PrintTo(const WideCase& c, std::ostream* os) { *os << c.Name << " (" << c.Term << ", 132 x 43)"; }

class TerminalReplayOnALargerTerminal : public ::testing::TestWithParam<WideCase> {};

// The screen stands at the top left; nothing past it is drawn in any
// colour, and the screen itself is still the grid.
TEST_P(TerminalReplayOnALargerTerminal, EveryCellOutsideTheScreenKeepsTheDefaultColours) {
  const WideCase& c = GetParam();
  std::optional<TerminalStrings> strings = LoadTerminalStrings(c.Term);
  ASSERT_TRUE(strings.has_value()) << c.Term;
  TmuxReplay emulator(kWideCols, kTallRows);
  ASSERT_TRUE(emulator.Ready()) << "tmux did not start";
  TerminalWriter writer(*strings, c.Mode, kTallRows, kWideCols);
  ASSERT_TRUE(emulator.Feed(writer.Enter()));
  const std::vector<Step> steps = c.Steps(1);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].Invalidate) writer.Invalidate();
    ASSERT_TRUE(emulator.Feed(writer.Draw(steps[i].Grid, kScreenRows)));
    ASSERT_TRUE(emulator.Feed(MarkTheEdges()));
    const EmulatedScreen shown = emulator.Screen();
    ASSERT_EQ(ColouredOutside(shown), "") << "step " << i;
    ASSERT_EQ(Difference(shown, steps[i].Grid, kScreenRows, c.Mode, !strings->Civis.empty()), "") << "step " << i;
  }
}

std::vector<WideCase> WideCases() {
  std::vector<WideCase> cases;
  for (const std::string term : {"xterm-256color", "tmux-256color"}) {
    const std::string t = term == "xterm-256color" ? "Xterm" : "Tmux";
    cases.push_back({t + "TitleThenMenu", term, ColourMode::Sixteen, TitleThenMenu});
    cases.push_back({t + "TableScrolls", term, ColourMode::Sixteen, TableScrolls});
    cases.push_back({t + "Mixed", term, ColourMode::Sixteen, Mixed});
    cases.push_back({t + "RandomEdits", term, ColourMode::Sixteen, RandomEdits});
  }
  cases.push_back({"LinuxEightColoursTitleThenMenu", "linux", ColourMode::Eight, TitleThenMenu});
  cases.push_back({"LinuxEightColoursMixed", "linux", ColourMode::Eight, Mixed});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Writer, TerminalReplayOnALargerTerminal, ::testing::ValuesIn(WideCases()),
                         [](const ::testing::TestParamInfo<WideCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace vtx
