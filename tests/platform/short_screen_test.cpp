/*
 * Checks how FoldToShortScreen fits the 25-row grid on a 24-row terminal. On the text screen row
 * 24, which holds only shading here, gives way and row 25 takes its place. On a graph screen,
 * filled with blank braille cells, the two share the last row: row 25's message keeps its columns
 * and row 24's text stays put or moves aside. The tests draw with Print, fold, and read rows back
 * through RowText; both helpers count rows from 1, while Cells counts from 0.
 */
#include "platform/terminal/short_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vtx {
namespace {

// Row r (1-based) of a grid as text, one character per cell ('.' for the
// shading, '_' for an empty braille cell).
std::string RowText(const DisplayGrid& g, int r) {
  std::string s;
  for (const DisplayCell& cell : g.Cells[r - 1]) {
    if (cell.Glyph == U'\u2592') s += '.';
    else if (cell.Glyph == U'\u2800') s += '_';
    else s += static_cast<char>(cell.Glyph);
  }
  return s;
}

// The text has to fit: nothing stops at the row's end, so col - 1 + text.size() may not pass
// kScreenCols.
void Print(DisplayGrid& g, int r, int col, const std::string& text, std::uint8_t fg = 15, std::uint8_t bg = 1) {
  for (std::size_t i = 0; i < text.size(); ++i) g.Cells[r - 1][col - 1 + i] = {static_cast<char32_t>(text[i]), fg, bg};
}

// The text screen: title, shaded work area, message line.
DisplayGrid TextScreen() {
  DisplayGrid g;
  for (int r = 1; r <= 25; ++r)
    for (auto& cell : g.Cells[r - 1])
      cell = (r == 1 || r == 25) ? DisplayCell{U' ', 15, 1} : DisplayCell{U'\u2592', 7, 0};
  Print(g, 1, 21, "Vantor Communications Interface Program");
  return g;
}

TEST(ShortScreen, TextScreenGivesUpRow24AndKeepsEveryOtherRowInPlace) {
  DisplayGrid g = TextScreen();
  Print(g, 10, 27, "[Main]");
  // Row 23 is the last one that must stay in place, so text there would show a shift by one row.
  Print(g, 23, 5, "lowest shadow");
  Print(g, 25, 22, "=Move | =Select | <ESC>=Exit Menu");
  g.CursorVisible = true;
  // On the message line, so the cursor has to move up with it to row 24.
  g.CursorRow = 25;
  g.CursorCol = 30;
  const DisplayGrid shown = FoldToShortScreen(g);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(shown.Cells[r - 1], g.Cells[r - 1]) << "row " << r;
  EXPECT_EQ(shown.Cells[23], g.Cells[24]) << "the message line on the terminal's last row";
  EXPECT_EQ(shown.CursorRow, 24);
  EXPECT_EQ(shown.CursorCol, 30);
}

// Rows 24 and 25 of a graph screen, and the terminal's last row they make.
struct SharedRowCase {
  const char* Name;
  // Columns are 1-based; an empty text isn't drawn, whatever its column.
  int UpperCol;
  std::string Upper;
  int LowerCol;
  std::string Lower;
  std::string Expected;  // the last row, trailing blanks left out
};

void PrintTo(const SharedRowCase& c, std::ostream* os) { *os << c.Name; }

class ShortScreenSharedRow : public ::testing::TestWithParam<SharedRowCase> {};

TEST_P(ShortScreenSharedRow, KeepsBothTexts) {
  const SharedRowCase& c = GetParam();
  DisplayGrid g;
  for (auto& row : g.Cells)
    for (auto& cell : row) cell = {U'\u2800', 15, 0};
  if (!c.Upper.empty()) Print(g, 24, c.UpperCol, c.Upper, 15, 0);
  if (!c.Lower.empty()) Print(g, 25, c.LowerCol, c.Lower, 15, 0);
  // Gives row 23 some text, so that the last check compares more than blanks with blanks.
  Print(g, 23, 9, "0    5   10", 15, 0);
  std::string last = RowText(FoldToShortScreen(g), 24);
  while (!last.empty() && (last.back() == '_' || last.back() == ' ')) last.pop_back();
  EXPECT_EQ(last, c.Expected);
  EXPECT_EQ(RowText(FoldToShortScreen(g), 23), RowText(g, 23)) << "the rows above stay";
}

// Wherever the two texts stand, the message stays in its columns, and where
// row 24's text is shown whole beside it a blank stays between them.
TEST(ShortScreen, ABlankAlwaysStaysBetweenRow24AndTheMessage) {
  const std::string upper = "Minutes";
  const int width = static_cast<int>(upper.size());
  // Short, middling and long enough that only the left end has room.
  for (const std::string lower : {"<ESC> to Halt Sampling", "Test HALTED: <ESC>= Done | P= Print Graph",
                                  "Test HALTED: <ESC>= Done | P= Print Graph | F5= Alarm Off | F6= Alarm On"}) {
    const int length = static_cast<int>(lower.size());
    // Every placement that keeps both texts whole inside the 80 columns. For the 22-character
    // message that is 74 * 59 = 4366 folds, and ASSERT ends the test at the first bad one.
    for (int upperCol = 1; upperCol + width - 1 <= kScreenCols; ++upperCol)
      for (int lowerCol = 1; lowerCol + length - 1 <= kScreenCols; ++lowerCol) {
        DisplayGrid g;
        for (auto& row : g.Cells)
          for (auto& cell : row) cell = {U'\u2800', 15, 0};
        Print(g, 24, upperCol, upper, 15, 0);
        Print(g, 25, lowerCol, lower, 15, 0);
        const std::string last = RowText(FoldToShortScreen(g), 24);
        const std::string where = "\"" + upper + "\" at column " + std::to_string(upperCol) + ", \"" + lower +
                                  "\" at column " + std::to_string(lowerCol) + ": " + last;
        ASSERT_EQ(last.substr(static_cast<std::size_t>(lowerCol - 1), lower.size()), lower) << where;
        // None of the messages contains "Minutes", so a hit can only be row 24's text.
        const std::size_t found = last.find(upper);
        if (found == std::string::npos) continue;  // no room for both
        const int u0 = static_cast<int>(found), u1 = u0 + width - 1;
        const int l0 = lowerCol - 1, l1 = l0 + length - 1;
        // At least one column lies between the 0-based ends: a message at column 30 spans 29 to
        // 50, so the text must end by 27 or start from 52.
        ASSERT_TRUE(u1 <= l0 - 2 || u0 >= l1 + 2) << where;
      }
  }
}

const std::string kPad36(36, '_');
// The blank runs give the columns. In AxisTitleUnderTheMessageMovesRight 29 + 22 + 22 = 73
// characters stand before "Minutes", which then fills columns 74 to 80, up to the right edge. In
// NoRoomOnTheRightMovesLeft the 35-character message fills columns 40 to 74; the six columns after
// it can't take seven letters, so the text goes to column 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortScreenSharedRow,
    ::testing::Values(SharedRowCase{"MessageAloneStands", 1, "", 30, "<ESC> to Halt Sampling",
                                    std::string(29, '_') + "<ESC> to Halt Sampling"},
                      SharedRowCase{"AxisTitleAloneStands", 37, "Minutes", 1, "", kPad36 + "Minutes"},
                      SharedRowCase{"ApartTextsSideBySide", 2, "Hours", 30, "<ESC> to Halt Sampling",
                                    "_Hours" + std::string(23, '_') + "<ESC> to Halt Sampling"},
                      SharedRowCase{"AxisTitleUnderTheMessageMovesRight", 37, "Minutes", 30, "<ESC> to Halt Sampling",
                                    std::string(29, '_') + "<ESC> to Halt Sampling" + std::string(22, '_') + "Minutes"},
                      SharedRowCase{"NoRoomOnTheRightMovesLeft", 37, "Minutes", 40,
                                    "Test HALTED: <ESC>= Done | P= Print",
                                    "Minutes" + std::string(32, '_') + "Test HALTED: <ESC>= Done | P= Print"}),
    [](const ::testing::TestParamInfo<SharedRowCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
