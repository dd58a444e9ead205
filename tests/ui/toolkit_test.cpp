/*
 * Checks the text-mode toolkit: menus, windows, field editing, prompt boxes, message lines, delays
 * and tones. Each test scripts keys or sets the clock on a fake host, calls the toolkit and then
 * reads cells, colours, tones or elapsed time. Calls that wait for a key return once the script
 * supplies it; where a test wants to see a box still standing it scripts too few keys, and the
 * ScriptEnded exception leaves the screen as drawn. Colours, insert mode and the last prompt box
 * live in the context and carry over between calls, which several tests depend on.
 */
#include "ui/sound.h"
#include "ui/toolkit.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "tests/support/keys.h"
#include "tests/support/world.h"
#include "core/keys.h"
#include "ui/text_screen.h"

namespace vtx {

// Exit keys show by the names the field editor's users know them by.
void PrintTo(ExitKey k, std::ostream* os) {
  // Indexed by the numeric value of ExitKey, so the order here must follow the order of the
  // enumerators.
  static const char* const names[] = {"ENTER", "TAB", "ESC", "UP", "DOWN"};
  *os << names[static_cast<int>(k)];
}

namespace {

using namespace test::keys;

using test::World;

// A case's name as a gtest name: letters and digits, the rest underscores.
std::string TestNameOf(std::string n) {
  // The cast keeps bytes above 127 from reaching isalnum as negative numbers, for which its
  // behaviour is undefined.
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

TEST(MenuSelect, DrawsTheMainMenuBoxWithTitleHintAndHighlight) {
  World w;
  w.host.PressEnter();
  Column column(0);
  int current = 1;
  std::vector<std::string> items = {"Operate Instrument", "Display Stored Data", "Program/Read Data Logger",
                                    "Configuration", "Exit Program"};
  EXPECT_EQ(MenuSelect(w.ctx, column, Row(10), "Main", items, current), 1);
  // Column 0 asks for a centred box, and the column chosen is handed back. The longest item has 24
  // characters, so the box is 28 wide and leaves 26 columns on its left.
  EXPECT_EQ(column, Column(27));
  EXPECT_EQ(current, 1);
  // The box is erased again: the shade is back and the message line clear.
  EXPECT_EQ(w.Row(10, 25, 54), std::string(30, '\xB1'));
  EXPECT_EQ(w.Row(25, 1, 79), std::string(79, ' '));
}

TEST(MenuSelect, ShowsBoxItemsAndHintWhileWaiting) {
  World w;
  Column column(0);
  int current = 1;
  std::vector<std::string> items = {"Operate Instrument", "Display Stored Data", "Program/Read Data Logger",
                                    "Configuration", "Exit Program"};
  // No key: the script runs out while the menu waits, and the screen stays
  // as the menu drew it.
  EXPECT_THROW(MenuSelect(w.ctx, column, Row(10), "Main", items, current), test::ScriptEnded);
  EXPECT_EQ(w.Row(10, 27, 54), "\xC9[Main]" + std::string(20, '\xCD') + "\xBB");
  // Five items below the top border at row 10 fill rows 11 to 15, which puts the bottom border on
  // row 16.
  EXPECT_EQ(w.Row(16, 27, 54), "\xC8" + std::string(26, '\xCD') + "\xBC");
  EXPECT_EQ(w.Row(11, 27, 54), "\xBA Operate Instrument       \xBA");
  EXPECT_EQ(w.Row(15, 29, 40), "Exit Program");
  EXPECT_EQ(w.Attr(11, 29), MakeAttribute(0, 7));   // highlighted item
  // "Operate Instrument" has 18 characters and fills columns 29 to 46, so column 47 is the first
  // cell past the text.
  EXPECT_EQ(w.Attr(11, 47), MakeAttribute(15, 1));  // the highlight covers the text only
  EXPECT_EQ(w.Attr(12, 29), MakeAttribute(15, 1));
  EXPECT_EQ(w.Row(25, 22, 59), kMenuHint);
  // Shadow: two columns left of the box and the row below it.
  EXPECT_EQ(w.ctx.text.At(11, 25).Attr, MakeAttribute(15, 0));
  EXPECT_EQ(w.ctx.text.At(17, 25).Attr, MakeAttribute(15, 0));
  EXPECT_EQ(w.ctx.text.At(17, 52).Attr, MakeAttribute(15, 0));
  // The shadow row is as wide as the box but starts two columns further left: 25 to 52. Column 53
  // therefore keeps the background colours.
  EXPECT_EQ(w.ctx.text.At(17, 53).Attr, MakeAttribute(7, 0));
}

// Result is what MenuSelect returns, and Current is where the highlight is left. They differ on
// Esc, which returns 0 but keeps the highlight.
struct MenuCase {
  const char* Name;
  int Start;
  std::vector<Key> Keys;
  int Result;
  int Current;
};

// A case shows as its name in test names and failure output.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.Name; }

class MenuKeys : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuKeys, MoveAndChoose) {
  const MenuCase& c = GetParam();
  World w;
  for (Key k : c.Keys) w.host.Press(k);
  Column column(0);
  int current = c.Start;
  std::vector<std::string> items = {"Alpha", "Beta", "Bravo", "Charlie"};
  EXPECT_EQ(MenuSelect(w.ctx, column, Row(5), "T", items, current), c.Result) << c.Name;
  EXPECT_EQ(current, c.Current) << c.Name;
}

// A letter search starts at the item after the current one and wraps. From Bravo (3), 'b' passes
// Charlie and Alpha and stops at Beta (2); from Beta it stops at Bravo. A start outside 1 to 4 is
// brought to the nearer end, so 0 becomes 1 and 9 becomes 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeys,
    ::testing::Values(
        MenuCase{"zero starts on one", 0, {kEnter}, 1, 1}, MenuCase{"above n starts on n", 9, {kEnter}, 4, 4},
        MenuCase{"up from one wraps to n", 1, {kUp, kEnter}, 4, 4},
        MenuCase{"down from n wraps to one", 4, {kDown, kEnter}, 1, 1},
        MenuCase{"end and home", 2, {Key::Extended(scan::End), Key::Extended(scan::Home), kEnter}, 1, 1},
        MenuCase{"letter finds next item", 1, {Key::Ascii('b'), kEnter}, 2, 2},
        MenuCase{"letter goes on to the following match", 2, {Key::Ascii('B'), kEnter}, 3, 3},
        MenuCase{"letter wraps round", 3, {Key::Ascii('b'), kEnter}, 2, 2},
        MenuCase{"letter with no match stays", 2, {Key::Ascii('z'), kEnter}, 2, 2},
        MenuCase{"own letter with no other match stays", 4, {Key::Ascii('c'), kEnter}, 4, 4},
        MenuCase{"esc gives 0 and keeps the highlight", 1, {kDown, kDown, kEsc}, 0, 3},
        MenuCase{"other keys are ignored", 1, {Key::Ascii(ascii::Tab), Key::Extended(scan::F5), kEnter}, 1, 1}),
    [](const auto& info) { return TestNameOf(info.param.Name); });

// Keys typed ahead are all handled before the menu is drawn again: nine
// Down keys that arrive together move the highlight once, from the first
// item to the second, instead of over every item in turn.
TEST(MenuSelect, TypedAheadKeysAreAllHandledBeforeOneDraw) {
  World w;
  std::vector<std::uint64_t> versions;  // cells written by the time of each wait
  // The text version counts cell writes, so the difference between two waits tells how much was
  // drawn between them.
  w.host.OnWait([&] { versions.push_back(w.ctx.text.Version()); });
  w.host.Press(kDown, 1);
  for (int i = 1; i < 9; ++i) w.host.Press(kDown);
  Column column(0);
  int current = 1;
  std::vector<std::string> items = {"Alpha", "Beta", "Bravo", "Charlie"};
  EXPECT_THROW(MenuSelect(w.ctx, column, Row(5), "T", items, current), test::ScriptEnded);
  // The check below subtracts the last two entries, so there must be one wait before the keys
  // arrive and one after they are handled.
  ASSERT_GE(versions.size(), 2u);
  EXPECT_LE(versions.back() - versions[versions.size() - 2], 5u + 4u);  // "Alpha" back to normal, "Beta" lit
  // Nine steps down a wrapping list of four is two full rounds and one step, from 1 to 2. The menu
  // moves the highlight through the reference, so the value is there although the call ended in an
  // exception.
  EXPECT_EQ(current, 2);
  // The top border is on row 5, so item 2 is on row 7; the item text starts two columns inside the
  // box.
  EXPECT_EQ(w.Attr(7, (column + 2).Value()), MakeAttribute(0, 7));
  EXPECT_EQ(w.Attr(6, (column + 2).Value()), MakeAttribute(15, 1));
}

TEST(DrawWindow, ShowsTitleOnlyWhenItIsShorterThanTheBox) {
  World w;
  DrawWindow(w.ctx, Column(10), Row(5), 12, 3, 15, 1, "Too Long Title");
  EXPECT_EQ(w.Row(5, 10, 21), "\xC9" + std::string(10, '\xCD') + "\xBB");
  DrawWindow(w.ctx, Column(10), Row(5), 12, 3, 15, 1, "Short");
  // "Short" needs 5 + 2 = 7 cells with its brackets, which is less than 10; the three cells left
  // over are filled with line pieces.
  EXPECT_EQ(w.Row(5, 10, 21), "\xC9[Short]\xCD\xCD\xCD\xBB");
  // Title + 2 must be less than width - 2: 8 + 2 = 10 is not less than 10.
  DrawWindow(w.ctx, Column(10), Row(5), 12, 3, 15, 1, "Eightchr");
  EXPECT_EQ(w.Row(5, 10, 21), "\xC9" + std::string(10, '\xCD') + "\xBB");
}

// The shadow of a box at column 2 would start at column 0, so it is cut to start at column 1. The
// box covers rows 3 to 5 and its shadow row 6; row 7 must stay untouched. EraseBox also has to
// leave the current colours as it found them.
TEST(EraseBox, RepaintsBoxAndShadowWithShadeClippedAtColumnOne) {
  World w;
  SetColors(w.ctx, 14, 1);
  DrawWindow(w.ctx, Column(2), Row(3), 5, 3, 15, 1, "");
  EraseBox(w.ctx, Column(2), Row(3), 5, 3);
  for (int r = 3; r <= 6; ++r) EXPECT_EQ(w.Row(r, 1, 7), std::string(7, '\xB1')) << r;
  EXPECT_EQ(w.Attr(6, 1), MakeAttribute(7, 0));
  EXPECT_EQ(w.Row(7, 1, 7), std::string(7, ' '));
  EXPECT_EQ(w.ctx.screen.CurrentColors, (ColorPair{14, 1}));
}

// The length of Start is the width of the field, so Result has the same length, padded with blanks
// where characters were removed.
struct EditCase {
  const char* Name;
  std::string Start;
  int Insert;  // +1 insert, -1 overwrite
  std::vector<Key> Keys;
  std::string Result;
  ExitKey Exit;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }

class EditKeys : public ::testing::TestWithParam<EditCase> {};

// The cast to an unsigned byte keeps characters above 127 from being sign-extended on their way
// into a Key.
std::vector<Key> Chars(const std::string& s) {
  std::vector<Key> k;
  for (char c : s) k.push_back(Key::Ascii(static_cast<std::uint8_t>(c)));
  return k;
}

// Lets a case put special keys and typed text together in one expression. The cases have to name
// std::vector<Key> on the left side, because a bare brace list cannot be an operand.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_P(EditKeys, EditsTheFieldAsTyped) {
  const EditCase& c = GetParam();
  World w;
  for (Key k : c.Keys) w.host.Press(k);
  w.ctx.screen.InsertMode = c.Insert;
  // EditField works at the cursor, so the cursor must be placed before the call.
  Locate(w.ctx, Row(5), Column(10));
  const EditedField edited = EditField(w.ctx, c.Start);
  EXPECT_EQ(edited.Text, c.Result) << c.Name;
  EXPECT_EQ(edited.Key, c.Exit) << c.Name;
  // The screen must agree with the returned text over the whole field: a two-character field at
  // column 10 is read from 10 to 11. After Esc this shows that the start text was painted back.
  EXPECT_EQ(w.Row(5, 10, 9 + static_cast<int>(c.Start.size())), c.Result) << c.Name;
  // The field is 0 on 7 while it is being edited; 14 on 1 shows that the highlight was taken off
  // on leaving.
  EXPECT_EQ(w.Attr(5, 10), MakeAttribute(14, 1)) << c.Name;
}

// The cursor cannot leave the field, so in a field of two the keys 1, 2, 3 give "1 ", "12" and
// then "13", the last cell being replaced. Backspace after two Rights stands on c and removes b,
// which gives "acd ". Refused characters neither change the text nor move the cursor, so the A
// after them lands in the first cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeys,
    ::testing::Values(
        EditCase{"insert past the end replaces the last", "  ", 1, Chars("123\r"), "13", ExitKey::Enter},
        EditCase{"overwrite past the end replaces the last", "  ", -1, Chars("123\r"), "13", ExitKey::Enter},
        EditCase{"insert pushes the rest right", "abcd", 1, Chars("X\r"), "Xabc", ExitKey::Enter},
        EditCase{"overwrite replaces", "abcd", -1, Chars("X\r"), "Xbcd", ExitKey::Enter},
        EditCase{"backspace at 1 does nothing", "abcd", 1, {kBs, Key::Ascii(ascii::Enter)}, "abcd", ExitKey::Enter},
        EditCase{"backspace closes the gap", "abcd", 1, std::vector<Key>{kRight, kRight, kBs} + Chars("\r"), "acd ",
                 ExitKey::Enter},
        EditCase{"del closes the gap", "abcd", 1, std::vector<Key>{kRight, kDel} + Chars("\r"), "acd ", ExitKey::Enter},
        EditCase{"end then type replaces the last", "abcd", 1, std::vector<Key>{kEnd} + Chars("Z\r"), "abcZ",
                 ExitKey::Enter},
        EditCase{"left stops at 1", "abcd", -1, std::vector<Key>{kLeft, kLeft} + Chars("Z\r"), "Zbcd", ExitKey::Enter},
        EditCase{"home", "abcd", -1, std::vector<Key>{kEnd, kHome} + Chars("Z\r"), "Zbcd", ExitKey::Enter},
        EditCase{"ins toggles to overwrite", "abcd", 1, std::vector<Key>{kIns} + Chars("Z\r"), "Zbcd", ExitKey::Enter},
        EditCase{"refused characters", "    ", 1, Chars("\"*+,/:;<=>?[\\]|A\r"), "A   ", ExitKey::Enter},
        EditCase{"accepted punctuation", "            ", -1, Chars("!#$%&'()-.@^\r"), "!#$%&'()-.@^", ExitKey::Enter},
        EditCase{"esc gives back the start text", "ab", 1, Chars("xyz") + std::vector<Key>{Key::Ascii(ascii::Esc)},
                 "ab", ExitKey::Esc},
        EditCase{"tab", "ab", 1, Chars("\t"), "ab", ExitKey::Tab},
        EditCase{"up", "ab", 1, {Key::Extended(scan::Up)}, "ab", ExitKey::Up},
        EditCase{"down", "ab", 1, {Key::Extended(scan::Down)}, "ab", ExitKey::Down}),
    [](const auto& info) { return TestNameOf(info.param.Name); });

TEST(EditField, InsertModeIsKeptFromOneFieldToTheNext) {
  World w;
  w.host.Press(kIns);
  w.host.Type("\rZ\r");
  Locate(w.ctx, Row(3), Column(3));
  EditField(w.ctx, "ab");
  EXPECT_EQ(w.ctx.screen.InsertMode, -1);
  Locate(w.ctx, Row(3), Column(3));
  // In overwrite mode Z replaces the a and gives "Zb". Had the second field gone back to insert
  // mode, the result would be "Za".
  EXPECT_EQ(EditField(w.ctx, "ab").Text, "Zb");
}

TEST(InputBox, IgnoresTabUpDownAndGivesNothingOnCancel) {
  World w;
  w.host.Type("5\t");
  w.host.Press(kUp);
  w.host.Press(kDown);
  w.host.Type("\r");
  Row row(0);
  // Tab, Up and Down would end a plain EditField; here the box must keep waiting until Enter. The
  // answer keeps the field's full width, so one typed digit comes back with a trailing blank.
  EXPECT_EQ(InputBox(w.ctx, row, "  ", "Enter Sample Interval (1-60) Min.:"), "5 ");
  EXPECT_EQ(row, Row(10));
  EXPECT_EQ(w.ctx.screen.CurrentColors, LineColors);
  // The box covers columns 21 to 60 and its shadow starts two columns to the left, so the check
  // begins at column 19.
  EXPECT_EQ(w.Row(10, 19, 60), std::string(42, '\xB1'));  // erased

  w.host.Type("ESC");
  w.host.PressEsc();
  // The letters E, S, C are typed before the Esc key, so the field holds that very text when it is
  // cancelled. The result must still be nullopt.
  EXPECT_EQ(InputBox(w.ctx, row, "   ", "Name:"), std::nullopt);
  EXPECT_EQ(w.Row(10, 34, 46), std::string(13, '\xB1'));  // erased on cancel too
  EXPECT_EQ(w.ctx.screen.CurrentColors, LineColors);

  // A field that holds the text ESC is a value, not a cancel.
  w.host.Type("ESC\r");
  EXPECT_EQ(InputBox(w.ctx, row, "   ", "Name:"), "ESC");
}

TEST(InputBox, DrawsPromptAndFieldInACentredBox) {
  World w;
  Row row(0);
  EXPECT_THROW(InputBox(w.ctx, row, "  ", "Enter Sample Interval (1-60) Min.:"), test::ScriptEnded);
  // Prompt 34 + field 2 + 4 = 40 wide, from column 21.
  EXPECT_EQ(w.Row(10, 21, 60), "\xC9" + std::string(38, '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(11, 23, 58), "Enter Sample Interval (1-60) Min.:  ");
  // The prompt takes columns 23 to 56, so column 57 is the first cell of the field, shown in the
  // editing colours.
  EXPECT_EQ(w.Attr(11, 57), MakeAttribute(0, 7));
  EXPECT_EQ(w.Row(25, 26, 55), kInputBoxHint);
}

// Callers read the column and row back to put things relative to the box, so the exact values
// matter. "Quit (Y/N)?" is 11 long, which makes a box 15 wide with 32 columns on its left.
TEST(PromptBox, PlacesBoxesAsTheirCallersRelyOn) {
  World w;
  Column col(0);
  Row row(0);
  PromptBox(w.ctx, col, row, "Quit (Y/N)?", 15, 4);
  EXPECT_EQ(col, Column(33));
  EXPECT_EQ(row, Row(11));
  EXPECT_EQ(w.Row(12, 35, 45), "Quit (Y/N)?");
  EXPECT_EQ(w.Attr(12, 35), MakeAttribute(15, 4));
  EXPECT_EQ(w.Row(11, 33, 47), "\xC9" + std::string(13, '\xCD') + "\xBB");

  col = Column(0);
  row = Row(10);
  // The bar separates lines. The longer line has 27 characters, so the width is 27 + 4 = 31, and
  // two lines with two borders make the height 4.
  PromptBox(w.ctx, col, row, "  No Response On ComPort #2|  Serial Port Not Active", 15, 4);
  EXPECT_EQ(col, Column(25));
  EXPECT_EQ(w.ctx.screen.LastPromptBox.Width, 31);
  EXPECT_EQ(w.ctx.screen.LastPromptBox.Height, 4);
  EXPECT_EQ(w.Row(12, 27, 50), "  Serial Port Not Active");
  // No position is passed: the erase works from LastPromptBox, so it takes away the box drawn
  // last. The 33 columns checked are its 31 and the two of the shadow.
  ErasePromptBox(w.ctx);
  EXPECT_EQ(w.Row(13, 23, 55), std::string(33, '\xB1'));
}

TEST(MessageLines, CentreMessagesAndAlertsAndRestoreTheTitle) {
  World w;
  ShowMessage(w.ctx, "Saving Data File");
  EXPECT_EQ(w.Row(25, 33, 48), "Saving Data File");
  EXPECT_EQ(w.Attr(25, 33), MakeAttribute(15, 1));
  EXPECT_EQ(w.Attr(25, 80), MakeAttribute(7, 0));  // column 80 is never written
  ShowAlert(w.ctx, "Disk Not Ready");              // 14 long: 33 blanks then the text
  EXPECT_EQ(w.Row(1), std::string(33, ' ') + "Disk Not Ready" + std::string(33, ' '));
  EXPECT_EQ(w.Attr(1, 1), MakeAttribute(15, 4));
  // An alert leaves the cursor on the row below it, so text printed next does not overwrite the
  // alert.
  EXPECT_EQ(w.ctx.text.CursorRow, 2);
  RestoreTitleLine(w.ctx);
  // The title has 39 characters; of the 41 blanks the odd one goes to the right, 20 before and 21
  // after.
  EXPECT_EQ(w.Row(1), std::string(20, ' ') + kProgramTitle + std::string(21, ' '));
  EXPECT_EQ(w.Attr(1, 1), MakeAttribute(15, 1));
  ClearMessageLine(w.ctx);
  EXPECT_EQ(w.Row(25, 1, 79), std::string(79, ' '));
}

// The graphics screen's own mode decides: the lines go to its message row,
// the text screen stays as it was, and colours stand still until the
// screen is back in text mode.
TEST(MessageLines, OnAGraphicsScreenGoToItsMessageRowAndColoursStandStill) {
  World w;
  SetColors(w.ctx, LineColors);
  RestoreTitleLine(w.ctx);
  const std::string title = w.Row(1);
  // The filter accepts every mode, so SetMode succeeds here whatever display is assumed.
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  ASSERT_TRUE(w.ctx.graphics.SetMode(GraphicsMode::Ega));
  SetColors(w.ctx, AlertColors);
  EXPECT_EQ(w.ctx.screen.CurrentColors, LineColors);
  ShowAlert(w.ctx, "Disk Not Ready");
  EXPECT_EQ(w.ctx.graphics.TextAt(25, 34), 'D');
  EXPECT_EQ(w.Row(1), title);
  RestoreTitleLine(w.ctx);
  EXPECT_EQ(w.ctx.graphics.TextAt(25, 34), ' ');
  EXPECT_EQ(w.Row(1), title);
  w.host.Type("x");
  const double before = w.host.Elapsed();
  WaitForKey(w.ctx);
  EXPECT_GE(w.host.Elapsed() - before, 1.0);  // the prompt and the blank line stand half a second each
  // The 25-character key prompt starts at column 28 when centred, so a blank there shows that it
  // was cleared.
  EXPECT_EQ(w.ctx.graphics.TextAt(25, 28), ' ');
  w.ctx.graphics.SetMode(GraphicsMode::Text);
  SetColors(w.ctx, AlertColors);
  EXPECT_EQ(w.ctx.screen.CurrentColors, AlertColors);
}

TEST(WaitForKey, PromptsAndClearsTheMessageLine) {
  World w;
  w.host.Type("x");
  WaitForKey(w.ctx);
  EXPECT_EQ(w.Row(25, 1, 79), std::string(79, ' '));
  // The key that ends the wait is consumed and cannot answer the next screen's question by
  // accident.
  EXPECT_FALSE(w.ctx.pump.KeyWaiting());
}

TEST(Texts, YesNoAndTrim) {
  EXPECT_EQ(YesNoText(-1), "YES");
  EXPECT_EQ(YesNoText(0), "NO ");
  // The length is given because a plain literal would end at the zero byte. TrimText has to drop
  // that byte and what follows it as well as the blanks on both sides.
  std::string t = std::string("  DATA  \0junk", 13);
  TrimText(t);
  EXPECT_EQ(t, "DATA");
  t = "    ";
  TrimText(t);
  EXPECT_EQ(t, "");
}

// Time moves in ticks of 1/18.2 s, about 0.055 s, so a delay of 2 s may end up to one tick early
// or two late. It starts half a second before midnight, so a time of day that falls back to zero
// must not stretch it or cut it short.
TEST(Delay, ReturnsAtTheFirstTickPastTheTimeAlsoAcrossMidnight) {
  World w;
  w.host.SetTime(2026, 12, 22, 23, 59, 59.5);
  double start = w.host.Elapsed();
  Delay(w.ctx, 2.0);
  double took = w.host.Elapsed() - start;
  EXPECT_GT(took, 2.0 - 1 / 18.2);
  EXPECT_LT(took, 2.0 + 2 / 18.2);
  EXPECT_EQ(w.host.Now().Day, 23);
}

TEST(Delay, SleepsInThePumpInsteadOfSpinning) {
  World w;
  Delay(w.ctx, 3600);
  // An hour is 65520 ticks; fewer than five waits shows that the delay sleeps through them instead
  // of waking at each one.
  EXPECT_LT(w.host.Waits(), 5);
}

TEST(ErrorBeep, TwoShortTonesWithAGapAndReturnsWhenTheLastStarts) {
  World w;
  ErrorBeep(w.ctx);
  const auto& tones = w.host.Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].Freq, 500);
  EXPECT_EQ(tones[0].Ticks, 2);
  // Two ticks of tone and one of silence put the second tone three ticks after the first.
  EXPECT_NEAR(tones[1].Start - tones[0].Start, 3 / 18.2, 1e-3);
  EXPECT_NEAR(w.host.Elapsed(), tones[1].Start, 1e-9);
}

TEST(ToneQueue, ALongToneIsCutOffAndZeroSilencesAtOnce) {
  World w;
  Sound(w.ctx, 1500, 65520);  // an hour
  double before = w.host.Elapsed();
  ErrorBeep(w.ctx);
  EXPECT_LT(w.host.Elapsed() - before, 0.5);  // did not wait for the hour
  Sound(w.ctx, 1500, 0);
  const auto& tones = w.host.Tones();
  // Stopping a tone is recorded as an entry of frequency 0, so the list reads long tone, stop,
  // then the two beeps.
  EXPECT_EQ(tones[1].Freq, 0);  // the long tone was stopped
  EXPECT_EQ(tones.back().Freq, 0);
}

}  // namespace
}  // namespace vtx
