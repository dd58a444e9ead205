// The list view on the cell screen: the keys move the position as the
// directory chooser (highlight, wrapping, first-letter search) and the paged
// displays (first line, kept in range) need it; a draw changes only what
// moved, a move by one line scrolls and draws the one new line, and the
// window after any keys is the window a fresh full draw would show.
#include "ui/list_view.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/support/keys.h"
#include "tests/support/world.h"
#include "ui/colors.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using namespace test::keys;

using test::World;

// The chooser's window: a box of height 15 at column 23, row 5.
constexpr ListGeometry kChooser{Row(6), Column(25), 13, 32};
// The table's and the alarm log's window: rows 5-16, columns 5-78.
constexpr ListGeometry kTable{Row(5), Column(5), 12, 74};

// Directory-chooser entries: 31 characters, the name first.
std::vector<std::string> FileEntries(std::vector<std::string> names) {
  for (auto& n : names) n = (n + std::string(14, ' ')).substr(0, 14) + "06/22/99   9:05pm";
  return names;
}

// Table lines: 74 characters that say which line they are.
std::vector<std::string> TableLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    std::string text = "  line " + std::to_string(i);
    lines.push_back(text + std::string(74 - text.size(), '.'));
  }
  return lines;
}

ListView::LineSource From(const std::vector<std::string>& lines) {
  return [&lines](int entry) { return lines[static_cast<std::size_t>(entry - 1)]; };
}

std::vector<Cell> Cells(const CellScreen& s) {
  std::vector<Cell> all;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) all.push_back(s.At(r, c));
  return all;
}

// Every cell of the screen shaded, so a write outside the window shows.
void Shade(World& w) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) w.ctx.text.Put(r, c, kShadeChar, MakeAttribute(7, 0));
}

// The first cell where two screens differ, or empty text when none does.
std::string FirstDifference(const CellScreen& got, const CellScreen& want) {
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell a = got.At(r, c), b = want.At(r, c);
      if (a == b) continue;
      return "row " + std::to_string(r) + " column " + std::to_string(c) + ": byte " + std::to_string(a.Char) +
             " attribute " + std::to_string(a.Attr) + ", want byte " + std::to_string(b.Char) + " attribute " +
             std::to_string(b.Attr);
    }
  return "";
}

const std::vector<std::string> kFiles =
    FileEntries({"DATA.001", "DATA.002", "NOTES.001", "RUN.001", "RUN.002",  "RUN.003", "RUN.004",
                 "RUN.005",  "RUN.006",  "RUN.007",   "RUN.008", "RUN.009",  "RUN.010", "RUN.011",
                 "RUN.012",  "RUN.013",  "RUN.014",   "RUN.015", "SITE.001", "X.9"});
const std::vector<std::string> kLog = TableLines(30);

// --- keys -----------------------------------------------------------------

struct KeyCase {
  const char* Name;
  ListMode Mode;
  const std::vector<std::string>* Lines;
  int Count;  // entries of Lines in the list
  int Start;
  std::vector<Key> Keys;
  int Want;
  bool Handled;  // the last key is the view's
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

class ListViewKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ListViewKeys, MoveThePosition) {
  const KeyCase& c = GetParam();
  ListView view(c.Mode, c.Mode == ListMode::Highlight ? kChooser : kTable, From(*c.Lines), c.Count);
  view.MoveTo(c.Start);
  bool handled = false;
  for (const Key& k : c.Keys) handled = view.HandleKey(k);
  EXPECT_EQ(view.Selected(), c.Want);
  EXPECT_EQ(handled, c.Handled);
}

const KeyCase kKeyCases[] = {
    // The directory chooser: 20 files, a window of 13 lines.
    {"ChooserUpOnTheFirstGoesToTheLast", ListMode::Highlight, &kFiles, 20, 1, {kUp}, 20, true},
    {"ChooserDownOnTheLastGoesToTheFirst", ListMode::Highlight, &kFiles, 20, 20, {kDown}, 1, true},
    {"ChooserDownMovesOne", ListMode::Highlight, &kFiles, 20, 4, {kDown}, 5, true},
    {"ChooserPageUpStopsAtTheFirst", ListMode::Highlight, &kFiles, 20, 5, {kPgUp}, 1, true},
    {"ChooserPageUpMovesAWindow", ListMode::Highlight, &kFiles, 20, 18, {kPgUp}, 5, true},
    {"ChooserPageDownMovesAWindow", ListMode::Highlight, &kFiles, 20, 1, {kPgDn}, 14, true},
    {"ChooserPageDownStopsAtTheLast", ListMode::Highlight, &kFiles, 20, 10, {kPgDn}, 20, true},
    {"ChooserHomeAndEnd", ListMode::Highlight, &kFiles, 20, 7, {kEnd}, 20, true},
    {"ChooserHome", ListMode::Highlight, &kFiles, 20, 7, {kHome}, 1, true},
    {"ChooserLetterSearchStartsAfterTheHighlight", ListMode::Highlight, &kFiles, 20, 1, {Key::Ascii('d')}, 2, true},
    {"ChooserLetterSearchWraps", ListMode::Highlight, &kFiles, 20, 1, {Key::Ascii('d'), Key::Ascii('d')}, 1, true},
    {"ChooserLetterSearchFromTheEndWraps", ListMode::Highlight, &kFiles, 20, 19, {Key::Ascii('N')}, 3, true},
    {"ChooserLetterWithoutMatchStays", ListMode::Highlight, &kFiles, 20, 4, {Key::Ascii('q')}, 4, true},
    {"ChooserOnlyTheHighlightMatchesStays", ListMode::Highlight, &kFiles, 20, 3, {Key::Ascii('n')}, 3, true},
    {"ChooserSearchReachesTheLastEntry", ListMode::Highlight, &kFiles, 20, 3, {Key::Ascii('X')}, 20, true},
    {"ChooserEnterIsTheScreens", ListMode::Highlight, &kFiles, 20, 6, {Key::Ascii(ascii::Enter)}, 6, false},
    {"ChooserEscIsTheScreens", ListMode::Highlight, &kFiles, 20, 6, {Key::Ascii(ascii::Esc)}, 6, false},
    {"ChooserOtherExtendedKeyIsTheScreens", ListMode::Highlight, &kFiles, 20, 6, {Key::Extended(scan::F5)}, 6, false},
    {"ChooserOneFileWrapsOntoItself", ListMode::Highlight, &kFiles, 1, 1, {kDown, kUp, kPgDn}, 1, true},
    // The paged table and alarm log: 30 lines, 12 on the window.
    {"PagerUpStopsAtTheFirst", ListMode::Pager, &kLog, 30, 1, {kUp}, 1, true},
    {"PagerDownStopsAtTheCount", ListMode::Pager, &kLog, 30, 30, {kDown}, 30, true},
    {"PagerDownMovesOne", ListMode::Pager, &kLog, 30, 1, {kDown}, 2, true},
    {"PagerPageDownMovesTwelve", ListMode::Pager, &kLog, 30, 1, {kPgDn}, 13, true},
    {"PagerPageDownStopsAtTheCount", ListMode::Pager, &kLog, 5, 1, {kPgDn}, 5, true},
    {"PagerPageUpMovesTwelve", ListMode::Pager, &kLog, 30, 20, {kPgUp}, 8, true},
    {"PagerPageUpStopsAtTheFirst", ListMode::Pager, &kLog, 30, 7, {kPgUp}, 1, true},
    {"PagerEndGoesToTheLastLine", ListMode::Pager, &kLog, 30, 1, {kEnd}, 30, true},
    {"PagerHome", ListMode::Pager, &kLog, 30, 17, {kHome}, 1, true},
    {"PagerTypedAheadKeysAllApply", ListMode::Pager, &kLog, 30, 1, {kDown, kDown, kPgDn, kUp}, 14, true},
    {"PagerLettersAreTheScreens", ListMode::Pager, &kLog, 30, 4, {Key::Ascii('P')}, 4, false},
    {"PagerEmptyListStaysOnOne", ListMode::Pager, &kLog, 0, 1, {kDown, kEnd, kPgDn}, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListViewKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ListView, MoveToKeepsTheEntryInRange) {
  ListView view(ListMode::Pager, kTable, From(kLog), 30);
  view.MoveTo(0);
  EXPECT_EQ(view.Selected(), 1);
  view.MoveTo(31);
  EXPECT_EQ(view.Selected(), 30);
}

TEST(ListView, TheHighlightStandsOnTheMiddleLineRoundedToEven) {
  // First line = highlight - (lines - 1) / 2, rounded halves to even.
  struct Case {
    int lines;
    int offset;
  } cases[] = {{13, 6}, {12, 6}, {10, 4}, {1, 0}};
  for (const auto& c : cases) {
    ListView view(ListMode::Highlight, {Row(6), Column(25), c.lines, 32}, From(kFiles), 20);
    view.MoveTo(10);
    EXPECT_EQ(view.First(), 10 - c.offset) << c.lines << " lines";
  }
}

// --- drawing --------------------------------------------------------------

TEST(ListView, ChooserWithFiveFilesShowsBlankLinesAroundThemAndHighlightsTheFirst) {
  World w;
  Shade(w);
  const std::vector<std::string> five(kFiles.begin(), kFiles.begin() + 5);
  ListView view(ListMode::Highlight, kChooser, From(five), 5);
  view.Draw(w.ctx);
  const std::uint8_t normal = MakeAttribute(15, 1), edit = MakeAttribute(0, 7);
  for (int line = 0; line < 13; ++line) {
    const int row = 6 + line, entry = line - 5;  // entry 1 on line 7
    SCOPED_TRACE("row " + std::to_string(row));
    if (entry >= 1 && entry <= 5) {
      EXPECT_EQ(w.Row(row, 25, 55), five[static_cast<std::size_t>(entry - 1)]);
      EXPECT_EQ(w.Attr(row, 25), entry == 1 ? edit : normal);
      EXPECT_EQ(w.Attr(row, 55), entry == 1 ? edit : normal);
    } else {
      EXPECT_EQ(w.Row(row, 25, 56), std::string(32, ' '));
      EXPECT_EQ(w.Attr(row, 56), normal);
    }
    // Nothing outside the window.
    EXPECT_EQ(w.ctx.text.At(row, 24).Char, 177);
    EXPECT_EQ(w.ctx.text.At(row, 57).Char, 177);
  }
  EXPECT_EQ(w.Row(5), std::string(80, '\xB1'));
  EXPECT_EQ(w.Row(19), std::string(80, '\xB1'));
  // The highlight covers the entry's 31 columns; the window's 32nd is blank.
  EXPECT_EQ(w.ctx.text.At(12, 56), (Cell{' ', normal}));
}

TEST(ListView, PagerPrintsBlankLinesPastTheLastAndCutsWideLines) {
  World w;
  Shade(w);
  std::vector<std::string> lines = TableLines(3);
  lines[1] += "overflow";  // wider than the window
  ListView view(ListMode::Pager, kTable, From(lines), 3);
  view.MoveTo(3);
  view.Draw(w.ctx);
  EXPECT_EQ(w.Row(5, 5, 78), lines[2]);
  for (int row = 6; row <= 16; ++row) EXPECT_EQ(w.Row(row, 5, 78), std::string(74, ' ')) << row;
  view.HandleKey(kHome);
  view.Draw(w.ctx);
  EXPECT_EQ(w.Row(6, 5, 78), lines[1].substr(0, 74));
  EXPECT_EQ(w.ctx.text.At(6, 79).Char, 177);
}

TEST(ListView, KeepsTheColoursInForce) {
  World w;
  SetColors(w.ctx, 14, 4);
  ListView view(ListMode::Highlight, kChooser, From(kFiles), 20);
  view.Draw(w.ctx);
  view.HandleKey(kDown);
  view.Draw(w.ctx);
  EXPECT_EQ(w.ctx.screen.CurrentColors, (ColorPair{14, 4}));
}

// A draw with nothing moved writes nothing: not one cell.
TEST(ListView, ADrawAfterNoChangeChangesNoCell) {
  struct Case {
    const char* name;
    ListMode mode;
    std::vector<Key> keys;
  } cases[] = {
      {"no key", ListMode::Pager, {}},
      {"up on the first line", ListMode::Pager, {kUp, kHome}},
      {"down and back up", ListMode::Pager, {kDown, kDown, kUp, kUp}},
      {"a letter for the screen", ListMode::Pager, {Key::Ascii('P')}},
      {"chooser letter without match", ListMode::Highlight, {Key::Ascii('q')}},
      {"chooser round trip", ListMode::Highlight, {kUp, kDown}},
  };
  for (const auto& c : cases) {
    World w;
    const bool chooser = c.mode == ListMode::Highlight;
    ListView view(c.mode, chooser ? kChooser : kTable, From(chooser ? kFiles : kLog), chooser ? 20 : 30);
    view.Draw(w.ctx);
    const auto before = Cells(w.ctx.text);
    const auto version = w.ctx.text.Version();
    for (const Key& k : c.keys) view.HandleKey(k);
    view.Draw(w.ctx);
    EXPECT_EQ(w.ctx.text.Version(), version) << c.name;
    EXPECT_TRUE(Cells(w.ctx.text) == before) << c.name;
  }
}

struct ScrollCase {
  const char* Name;
  ListMode Mode;
  int Start;
  Key Press;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.Name; }

class ListViewScroll : public ::testing::TestWithParam<ScrollCase> {};

// A move by one line moves the window's cells and draws the incoming line:
// a mark put into the window by hand travels with the scroll (a full
// redraw would wipe it), and the cells outside the window stay untouched.
TEST_P(ListViewScroll, MovesTheCellsAndDrawsOnlyTheNewLine) {
  const ScrollCase& c = GetParam();
  const bool chooser = c.Mode == ListMode::Highlight;
  const ListGeometry g = chooser ? kChooser : kTable;
  const auto& lines = chooser ? kFiles : kLog;
  World w;
  Shade(w);
  ListView view(c.Mode, g, From(lines), static_cast<int>(lines.size()));
  view.MoveTo(c.Start);
  view.Draw(w.ctx);
  const int firstBefore = view.First();
  const int markRow = (g.Top + 4).Value(), markCol = (g.Left + 20).Value();
  w.ctx.text.Put(markRow, markCol, 'X', 0x4E);
  const auto before = Cells(w.ctx.text);
  const auto version = w.ctx.text.Version();

  ASSERT_TRUE(view.HandleKey(c.Press));
  view.Draw(w.ctx);
  const int moved = view.First() - firstBefore;
  ASSERT_EQ(std::abs(moved), 1);

  // What the screen should be: the window moved by one line, the new line
  // and (for the chooser) the two highlight lines printed afresh.
  World fresh;
  Shade(fresh);
  ListView reference(c.Mode, g, From(lines), static_cast<int>(lines.size()));
  reference.MoveTo(view.Selected());
  reference.Draw(fresh.ctx);
  const int top = g.Top.Value(), left = g.Left.Value();
  const int bottom = top + g.Lines - 1, right = left + g.Width - 1;
  const int newRow = moved > 0 ? bottom : top;
  const int middle = top + 6;  // the chooser's highlight line
  for (int r = 1; r <= kScreenRows; ++r)
    for (int col = 1; col <= kScreenCols; ++col) {
      SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(col));
      const bool inWindow = r >= top && r <= bottom && col >= left && col <= right;
      const Cell got = w.ctx.text.At(r, col);
      if (!inWindow) {
        ASSERT_EQ(got, before[static_cast<std::size_t>((r - 1) * kScreenCols + col - 1)]);
      } else if (r == newRow || (chooser && (r == middle || r == middle - moved))) {
        ASSERT_EQ(got, fresh.ctx.text.At(r, col));  // printed afresh
      } else {
        const int from = r + moved;
        ASSERT_EQ(got, before[static_cast<std::size_t>((from - 1) * kScreenCols + col - 1)]);  // moved
      }
    }
  EXPECT_EQ(w.ctx.text.At(markRow - moved, markCol).Char, 'X');
  // One scroll and one line's cells; the chooser also recolours the line
  // the highlight left and the one it came to.
  const std::uint64_t lineWrites = static_cast<std::uint64_t>(g.Width);
  EXPECT_LE(w.ctx.text.Version() - version, 1 + (chooser ? 3 : 1) * lineWrites);
}

const ScrollCase kScrollCases[] = {
    {"PagerDown", ListMode::Pager, 1, kDown},
    {"PagerUp", ListMode::Pager, 9, kUp},
    {"PagerUpToTheFirst", ListMode::Pager, 2, kUp},
    {"PagerDownToTheLast", ListMode::Pager, 29, kDown},
    {"ChooserDown", ListMode::Highlight, 1, kDown},
    {"ChooserUp", ListMode::Highlight, 9, kUp},
    {"ChooserLetterToTheNextEntry", ListMode::Highlight, 1, Key::Ascii('D')},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListViewScroll, ::testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct SequenceCase {
  const char* Name;
  ListMode Mode;
  std::vector<std::vector<Key>> Batches;  // keys typed ahead, one draw after each batch
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.Name; }

class ListViewSequence : public ::testing::TestWithParam<SequenceCase> {};

// After any keys, drawn one batch at a time, the window is cell for cell
// what one full draw of the same position gives.
TEST_P(ListViewSequence, EndsAsAFreshDrawOfTheSamePosition) {
  const SequenceCase& c = GetParam();
  const bool chooser = c.Mode == ListMode::Highlight;
  const ListGeometry g = chooser ? kChooser : kTable;
  const auto& lines = chooser ? kFiles : kLog;
  World w;
  Shade(w);
  ListView view(c.Mode, g, From(lines), static_cast<int>(lines.size()));
  view.Draw(w.ctx);
  for (const auto& batch : c.Batches) {
    for (const Key& k : batch) view.HandleKey(k);
    view.Draw(w.ctx);
  }
  World fresh;
  Shade(fresh);
  ListView reference(c.Mode, g, From(lines), static_cast<int>(lines.size()));
  reference.MoveTo(view.Selected());
  reference.Draw(fresh.ctx);
  EXPECT_EQ(FirstDifference(w.ctx.text, fresh.ctx.text), "") << "at entry " << view.Selected();
}

const SequenceCase kSequenceCases[] = {
    {"PagerDownsOneByOne", ListMode::Pager, {{kDown}, {kDown}, {kDown}, {kUp}}},
    {"PagerTwoDownsTypedAhead", ListMode::Pager, {{kDown, kDown}}},
    {"PagerPagesAndEnd", ListMode::Pager, {{kPgDn}, {kDown}, {kEnd}, {kUp}, {kPgUp}, {kHome}}},
    {"ChooserDownsAndUps", ListMode::Highlight, {{kDown}, {kDown}, {kUp}, {kDown}}},
    {"ChooserWrapsBothWays", ListMode::Highlight, {{kUp}, {kDown}, {kDown}, {kUp}}},
    {"ChooserLettersAndPages", ListMode::Highlight, {{Key::Ascii('r')}, {kPgDn}, {Key::Ascii('s')}, {kHome}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ListViewSequence, ::testing::ValuesIn(kSequenceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ListView, InvalidateRepaintsAWindowThatWasPaintedOver) {
  World w;
  ListView view(ListMode::Pager, kTable, From(kLog), 30);
  view.Draw(w.ctx);
  PrintAt(w.ctx, Row(10), Column(5), "Printing...");
  view.Draw(w.ctx);
  EXPECT_EQ(w.Row(10, 5, 15), "Printing...") << "an unmoved view draws nothing";
  view.Invalidate();
  view.Draw(w.ctx);
  EXPECT_EQ(w.Row(10, 5, 78), kLog[5]);
}

}  // namespace
}  // namespace vtx
