/*
 * Drives the file-name prompt with scripted keys and reads back what it leaves on the screen, in
 * the colours and among the tones. The keys are queued in a World before AskFileName runs. When
 * they run out while the prompt still waits, test::ScriptEnded is thrown, so a test can stop in
 * mid-entry and look at the field. That exception also proves that a key did not accept the entry.
 * Whether the overwrite question appears depends on files on disk, so the tests that need it write
 * DATA.001 first.
 */
#include "data/file_name_entry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/context.h"
#include "ui/background_screen.h"
#include "tests/support/keys.h"
#include "tests/support/world.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using namespace test::keys;

using test::ScenarioTest;
using test::World;
using test::WriteFileBytes;

class FileNameEntry : public ScenarioTest {};

const std::string kHint = "\x11\xC4\xD9= Continue | <ESC>= Cancel";
const std::string kOverwrite = "File Already Exists! Do You Wish to Overwrite File (Y/N)?";

bool Shows(const std::string& row, const std::string& text) { return row.find(text) != std::string::npos; }

// The entry as the field shows it while editing.
std::string Field(const World& w) { return w.Row(11, 55, 62); }

// Tones of the warning beep heard so far.
long BeepTones(const World& w) {
  // Counts tones, not warnings, so the tests compare the result with zero or with another run's
  // count.
  const auto& tones = w.host.Tones();
  return std::count_if(tones.begin(), tones.end(), [](const test::ToneRecord& t) { return t.Freq == 500; });
}

// Tests that set their own colours call AskFileName directly, so that SetColors comes last before
// the prompt.
std::string Ask(World& w, bool& cancelled) {
  DrawBackgroundScreen(w.ctx);
  return AskFileName(w.ctx, cancelled);
}

TEST_F(FileNameEntry, TheBoxThePromptAndTheField) {
  World w;
  bool cancelled = false;
  EXPECT_THROW(Ask(w, cancelled), test::ScriptEnded);  // waiting for the first key
  EXPECT_EQ(w.Row(10, 17, 17), "\xC9");
  EXPECT_EQ(w.Row(10, 63, 63), "\xBB");
  EXPECT_EQ(w.Row(12, 17, 17), "\xC8");
  EXPECT_EQ(w.Row(12, 63, 63), "\xBC");
  // The prompt is 37 characters with its trailing blank and fills columns 18 to 54, which puts the
  // eight-character field at 55 to 62, right against the border at 63.
  EXPECT_EQ(w.Row(11, 18, 54), "Enter a Filename (8 characters max): ");
  EXPECT_EQ(Field(w), std::string(8, ' '));
  for (int c = 55; c <= 62; ++c) EXPECT_EQ(w.Attr(11, c), 0x70) << c;  // the edit colours, black on grey
  EXPECT_EQ(w.Attr(11, 54), 0x1F);
  EXPECT_EQ(w.Row(11, 63, 63), "\xBA");
  EXPECT_TRUE(Shows(w.Row(25), kHint));
  EXPECT_EQ(w.ctx.text.CursorRow, 11);
  EXPECT_EQ(w.ctx.text.CursorCol, 55);
}

TEST_F(FileNameEntry, ReturnsTheTrimmedNameInUpperCaseWithoutExtension) {
  // The name ends at the full stop, so "test.txt" gives "TEST"; the leading blank of " x1" goes
  // too, while digits, underscore and hyphen stay.
  struct Case {
    const char* typed;
    const char* name;
  } cases[] = {
      {"data", "DATA"}, {"test.txt", "TEST"}, {" x1", "X1"}, {"run.", "RUN"}, {"Ab_9-Z", "AB_9-Z"},
  };
  for (const auto& c : cases) {
    World w;
    w.host.Type(c.typed);
    w.host.PressEnter();
    SetColors(w.ctx, 14, 2);
    bool cancelled = false;
    EXPECT_EQ(AskFileName(w.ctx, cancelled), c.name) << c.typed;
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(w.ctx.screen.CurrentColors.Fg, 14);  // the caller's colours come back
    EXPECT_EQ(w.ctx.screen.CurrentColors.Bg, 2);
    // The erased area is larger than the frame, which spans rows 10 to 12 and columns 17 to 63.
    for (int r = 10; r <= 13; ++r) EXPECT_EQ(w.Row(r, 15, 63), std::string(49, '\xB1')) << "box erased, row " << r;
    EXPECT_EQ(BeepTones(w), 0);
  }
}

TEST_F(FileNameEntry, NothingLeftAfterTheCutIsRefusedSilently) {
  World w;
  // All three entries feed a single call: had either of the first two ENTERs been accepted, it
  // would return before "ab" is read.
  w.host.PressEnter();  // an empty field
  w.host.Type(".001");
  w.host.PressEnter();  // nothing before the full stop
  w.host.Type("ab");    // the field was emptied by the cut
  w.host.PressEnter();
  bool cancelled = false;
  EXPECT_EQ(Ask(w, cancelled), "AB");
  EXPECT_EQ(BeepTones(w), 0);
}

TEST_F(FileNameEntry, AnExistingFirstFileAsksBeforeItIsOverwritten) {
  // The user types only "data", yet it is DATA.001 that raises the question.
  WriteFileBytes("DATA.001", std::string(6, '\0'));
  {
    World w;
    w.host.Type("data");
    w.host.PressEnter();
    bool cancelled = false;
    EXPECT_THROW(Ask(w, cancelled), test::ScriptEnded);  // waiting for the answer
    EXPECT_TRUE(Shows(w.Row(25), kOverwrite));
    EXPECT_GT(BeepTones(w), 0);
  }
  for (char yes : {'y', 'Y'}) {
    World w;
    w.host.Type("data");
    w.host.PressEnter();
    w.host.Type(std::string(1, yes));
    bool cancelled = false;
    EXPECT_EQ(Ask(w, cancelled), "DATA") << yes;
  }
  // Only y and Y mean yes. ESC at the question is just another no: it returns to editing and does
  // not cancel.
  for (Key no :
       {Key::Ascii('n'), Key::Ascii(ascii::Enter), Key::Ascii(ascii::Esc), Key::Ascii('x'), Key::Extended(scan::F5)}) {
    World w;
    w.host.Type("data");
    w.host.PressEnter();
    w.host.Press(no);
    bool cancelled = false;
    EXPECT_THROW(Ask(w, cancelled), test::ScriptEnded) << int(no.Char);  // editing again
    EXPECT_FALSE(cancelled);
    // The field keeps the letters as typed; only the returned name is in upper case.
    EXPECT_EQ(Field(w), "data    ") << int(no.Char);
    EXPECT_TRUE(Shows(w.Row(25), kHint)) << int(no.Char);
    EXPECT_EQ(w.ctx.text.CursorCol, 55);
  }
  {
    World w;  // the typed extension is gone from the field too
    w.host.Type("data.txt");
    w.host.PressEnter();
    w.host.Type("n");
    bool cancelled = false;
    EXPECT_THROW(Ask(w, cancelled), test::ScriptEnded);
    EXPECT_EQ(Field(w), "data    ");
  }
  // Refused once, the next ENTER asks again.
  World w;
  w.host.Type("data");
  w.host.PressEnter();
  w.host.Type("n");
  w.host.PressEnter();
  w.host.Type("y");
  bool cancelled = false;
  const std::string name = Ask(w, cancelled);
  EXPECT_EQ(name, "DATA");
  // Measures the tones of one question, so that twice as many above proves the second ENTER asked
  // again.
  World once;
  once.host.Type("data");
  once.host.PressEnter();
  once.host.Type("y");
  Ask(once, cancelled);
  EXPECT_EQ(BeepTones(w), 2 * BeepTones(once));
}

TEST_F(FileNameEntry, OtherExitKeysCheckTheEntryButNeverAcceptIt) {
  WriteFileBytes("DATA.001", std::string(6, '\0'));
  {
    World w;  // TAB on an existing name asks; even Y does not accept it
    w.host.Type("data");
    w.host.Press(kTab);
    // Answers the question TAB raised; without a question the Y would be typed into the field and
    // the check below would fail.
    w.host.Type("Y");
    bool cancelled = false;
    EXPECT_THROW(Ask(w, cancelled), test::ScriptEnded);
    EXPECT_GT(BeepTones(w), 0);
    EXPECT_EQ(Field(w), "data    ");
  }
  for (Key exit : {kTab, Key::Extended(scan::Up), Key::Extended(scan::Down)}) {
    World w;  // a new name is not accepted by these keys either
    w.host.Type("new");
    w.host.Press(exit);
    bool cancelled = false;
    EXPECT_THROW(Ask(w, cancelled), test::ScriptEnded) << int(exit.Scan);
    EXPECT_EQ(Field(w), "new     ");
    EXPECT_EQ(BeepTones(w), 0);
  }
  World w;  // after TAB and Y, ENTER asks again and Y accepts
  w.host.Type("data");
  w.host.Press(kTab);
  w.host.Type("Y");
  w.host.PressEnter();
  w.host.Type("y");
  bool cancelled = false;
  EXPECT_EQ(Ask(w, cancelled), "DATA");
}

TEST_F(FileNameEntry, EscCancelsAndLeavesTheBareBackground) {
  World bare;
  DrawBackgroundScreen(bare.ctx);
  for (bool afterQuestion : {false, true}) {
    if (afterQuestion) WriteFileBytes("DATA.001", std::string(6, '\0'));
    World w;
    w.host.Type("data");
    // ENTER raises the question and n dismisses it, so that the ESC reaches the field and cancels.
    if (afterQuestion) {
      w.host.PressEnter();
      w.host.Type("n");
    }
    w.host.PressEsc();
    DrawBackgroundScreen(w.ctx);
    // Set after the drawing, so that the check below can tell the background's colours from the
    // caller's.
    SetColors(w.ctx, 14, 2);
    bool cancelled = false;
    EXPECT_EQ(AskFileName(w.ctx, cancelled), "");
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(w.ctx.screen.CurrentColors, BackgroundColors);  // as the background left them, not the caller's
    for (int r = 1; r <= 25; ++r) {
      EXPECT_EQ(w.Row(r), bare.Row(r)) << "row " << r;
      // Text is compared in full, attributes only at the screen edges, the box's left border and
      // the first field column.
      for (int c : {1, 17, 55, 80}) EXPECT_EQ(w.Attr(r, c), bare.Attr(r, c)) << r << "," << c;
    }
  }
}

}  // namespace
}  // namespace vtx
