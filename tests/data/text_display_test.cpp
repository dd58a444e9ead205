// The table display as a user meets it: the interval question, the table
// box with its lines and position line, the paging keys (typed ahead keys
// all taken before one draw, a one-line move scrolling), the .PRN file.
#include "data/text_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/context.h"
#include "core/keys.h"
#include "tests/support/keys.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"
#include "ui/toolkit.h"
#include "platform/files/linux_files.h"
#include "util/date_codec.h"

namespace vtx {
namespace {

using namespace test::keys;

using test::ScenarioTest;
using test::World;

const std::string kShade(1, '\xB1');

// A Files menu's data set with readings every 5 minutes from 10:00 on
// 03/14/96, and the program on the test doubles around it.
struct TableWorld {
  TableWorld() { DrawBackgroundScreen(w.ctx); }
  void Add(double value, int hour, int minute) {
    DataRecord& r = set.Records[static_cast<std::size_t>(++set.Count)];
    r = RecordOf(Level(value), {3, 14, 1996}, {hour, minute, 0});
  }
  void AddEveryFiveMinutes(int n, double first = 0.01, double step = 0.01) {
    for (int i = 0; i < n; ++i) Add(first + step * i, 10 + (i * 5) / 60, (i * 5) % 60);
  }
  // Answers the question, then presses the keys; the display ends with ESC
  // or, without one, where the keys run out (the screen is left as shown).
  void Run(const std::string& interval, const std::vector<Key>& keys = {}, bool esc = false) {
    w.host.Type(interval);
    w.host.PressEnter();
    for (const Key& k : keys) w.host.Press(k);
    if (esc) w.host.PressEsc();
    try {
      ShowDataText(w.ctx, set, fileName);
      finished = true;
    } catch (const test::ScriptEnded&) {
    }
  }
  // The table line on window row 1..12.
  std::string Line(int windowRow) const { return w.Row(4 + windowRow, 5, 78); }
  // The mean column of a window row.
  std::string Mean(int windowRow) const { return w.Row(4 + windowRow, 50, 57); }
  std::string Position() const { return w.Row(17, 12, 44); }

  World w;
  DataSet set{FilesMenuCapacity};
  std::string fileName = "DATA.001";
  bool finished = false;
};

class TextDisplay : public ScenarioTest {};

TEST_F(TextDisplay, TheIntervalQuestion) {
  TableWorld t;
  t.set.Count = 0;
  t.Add(.01, 10, 0);
  try {
    ShowDataText(t.w.ctx, t.set, t.fileName);
  } catch (const test::ScriptEnded&) {
  }
  const World& w = t.w;
  EXPECT_EQ(w.Row(10, 23, 57), "\xC9" + std::string(33, '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(12, 23, 23), "\xC8");
  EXPECT_EQ(w.Row(11, 25, 53), "Summary Interval (0-60) min: ");
  EXPECT_EQ(w.Row(11, 54, 55), "  ");
  EXPECT_EQ(w.Attr(11, 54), 0x70);  // being edited
  EXPECT_EQ(w.ctx.text.CursorRow, 11);
  EXPECT_EQ(w.ctx.text.CursorCol, 54);
  EXPECT_NE(w.Row(25).find("\x11\xC4\xD9= Continue | <ESC> = Quit Display"), std::string::npos);
}

TEST_F(TextDisplay, EscAtTheQuestionLeavesOnTheBackground) {
  TableWorld t;
  t.AddEveryFiveMinutes(3);
  t.w.host.PressEsc();
  ShowDataText(t.w.ctx, t.set, t.fileName);
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(t.w.Row(r), std::string(80, '\xB1')) << r;
  EXPECT_EQ(t.w.ctx.screen.CurrentColors, WorkAreaColors);
}

TEST_F(TextDisplay, TheTableBox) {
  TableWorld t;
  t.AddEveryFiveMinutes(5);
  t.w.ctx.config.Instrument = InstrumentModel::Ppm548;
  t.Run("0");
  const World& w = t.w;
  EXPECT_EQ(w.Row(3, 4, 22), "\xC9[Instrument Data]\xCD");
  EXPECT_EQ(w.Row(3, 79, 79), "\xBB");
  EXPECT_EQ(w.Row(17, 4, 4), "\xC8");
  EXPECT_EQ(w.Row(4, 5, 78), "   ppm     Time      Date     Min.    Max.    Mean           Note         ");
  EXPECT_EQ(t.Line(1), "   .01   10:00:00  03/14/96   .01     .01     .01                         ");
  EXPECT_EQ(t.Line(5), "   .05   10:20:00  03/14/96   .01     .05     .03                         ");
  for (int r = 6; r <= 12; ++r) EXPECT_EQ(t.Line(r), std::string(74, ' ')) << r;
  EXPECT_EQ(t.Position(), " First Line: Sample    1 Of    5 ");
  EXPECT_EQ(w.Row(17, 11, 11), "\xCD");
  EXPECT_EQ(w.Row(17, 45, 45), "\xCD");
  EXPECT_NE(w.Row(25).find("\x18\x19, PAGEUP/DWN | P=Print Data | F=Print to Disk | <ESC>=Exit"), std::string::npos);
}

// What the typed interval makes of the mean column: blank but where an
// interval closes.
TEST_F(TextDisplay, TheTypedIntervalDecidesWhereMeansStand) {
  struct Case {
    const char* Typed;
    std::vector<std::string> Means;  // window rows 1..8
  };
  const std::string blank(8, ' ');
  const Case cases[] = {
      {"15", {blank, blank, blank, " .025   ", blank, blank, " .06    ", blank}},
      {"0", {" .01    ", " .015   ", " .02    ", " .025   ", " .03    ", " .035   ", " .04    ", " .045   "}},
      {"ab", {" .01    ", " .015   ", " .02    ", " .025   ", " .03    ", " .035   ", " .04    ", " .045   "}},
      // TAB takes nothing: the field is edited again, here to 15.
      {"ab\t15", {blank, blank, blank, " .025   ", blank, blank, " .06    ", blank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    TableWorld t;
    t.AddEveryFiveMinutes(8);
    t.Run(c.Typed);
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(t.Mean(r), c.Means[static_cast<std::size_t>(r - 1)]) << "row " << r;
  }
}

// 75 minutes is taken as 60: the first interval closes at 11:00, record 13.
TEST_F(TextDisplay, SeventyFiveMinutesBecomeSixty) {
  TableWorld t;
  t.AddEveryFiveMinutes(14);
  t.Run("75", {kDown, kDown});  // two keys typed ahead: records 3 to 14
  EXPECT_EQ(t.Line(11).substr(0, 17), "   .13   11:00:00");
  EXPECT_EQ(t.Mean(11), " .07    ");
  for (int r = 1; r <= 12; ++r)
    if (r != 11) {
      EXPECT_EQ(t.Mean(r), std::string(8, ' ')) << r;
    }
}

TEST_F(TextDisplay, StatusAndZeroLines) {
  TableWorld t;
  t.Add(0, 10, 0);
  t.Add(54, 10, 5);
  t.Run("0");
  EXPECT_EQ(t.Line(1).substr(0, 7), "   .000");
  EXPECT_EQ(t.Line(2).substr(0, 9), std::string(9, ' '));
  EXPECT_EQ(t.Line(2).substr(53), "  Sensor Saturated   ");
}

// An interval of status records only: after 10:15 closes the first
// interval, its mean is gone with its minimum and maximum, so the statuses
// at 10:20 and 10:30 carry nothing but zeros, and 10:30 closes the second
// interval with a mean of 0.
TEST_F(TextDisplay, AnIntervalOfStatusesOnlyStartsFromNothing) {
  TableWorld t;
  t.Add(.01, 10, 0);
  t.Add(.02, 10, 15);
  t.Add(54, 10, 20);
  t.Add(54, 10, 30);
  t.Run("15");
  EXPECT_EQ(t.Line(1), "   .01   10:00:00  03/14/96   .01     .01                                 ");
  EXPECT_EQ(t.Line(2), "   .02   10:15:00  03/14/96   .01     .02     .015                        ");
  EXPECT_EQ(t.Line(3), "         10:20:00  03/14/96   0       0                Sensor Saturated   ");
  EXPECT_EQ(t.Line(4), "         10:30:00  03/14/96   0       0       0        Sensor Saturated   ");
}

struct PageCase {
  const char* Name;
  int Count;
  std::vector<Key> Keys;  // pressed one at a time, each drawn
  int First;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.Name; }

class TextDisplayPaging : public ScenarioTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(TextDisplayPaging, MovesTheFirstLine) {
  const PageCase& c = GetParam();
  TableWorld t;
  t.AddEveryFiveMinutes(c.Count);
  t.w.host.Type("0");
  t.w.host.PressEnter();
  for (const Key& k : c.Keys) t.w.host.Press(k, 1);  // a second apart: each key drawn on its own
  try {
    ShowDataText(t.w.ctx, t.set, t.fileName);
  } catch (const test::ScriptEnded&) {
  }
  char position[40];
  std::snprintf(position, sizeof position, " First Line: Sample %4d Of %4d ", c.First, c.Count);
  EXPECT_EQ(t.Position(), position);
  // Every window row shows its record, or blanks past the last.
  for (int r = 1; r <= 12; ++r) {
    const int record = c.First + r - 1;
    if (record > c.Count) {
      EXPECT_EQ(t.Line(r), std::string(74, ' ')) << r;
      continue;
    }
    const int minutes = (record - 1) * 5;
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:00", 10 + minutes / 60, minutes % 60);
    EXPECT_EQ(t.Line(r).substr(9, 8), time) << "row " << r;
  }
}

const PageCase kPageCases[] = {
    {"PageDownFromOneWithFiveRecords", 5, {kPgDn}, 5},
    {"DownMovesOne", 30, {kDown}, 2},
    {"DownStopsAtTheLast", 3, {kDown, kDown, kDown, kDown}, 3},
    {"UpStopsAtTheFirst", 30, {kUp}, 1},
    {"DownThenUp", 30, {kDown, kDown, kUp}, 2},
    {"PageDownMovesTwelve", 30, {kPgDn}, 13},
    {"PageDownStopsAtTheLast", 30, {kPgDn, kPgDn, kPgDn}, 30},
    {"PageUpStopsAtTheFirst", 30, {kPgDn, kUp, kPgUp}, 1},
    {"EndGoesToTheLast", 30, {kEnd}, 30},
    {"HomeGoesToTheFirst", 30, {kEnd, kHome}, 1},
    {"OtherKeysChangeNothing", 30, {kDown, Key::Ascii('x'), Key::Extended(scan::Left)}, 2},
};
INSTANTIATE_TEST_SUITE_P(Keys, TextDisplayPaging, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Keys typed ahead are all taken before the window is drawn again: forty
// Down keys that arrive together cost one redraw of the twelve lines, not
// forty scrolls.
TEST_F(TextDisplay, TypedAheadKeysAreAllTakenBeforeOneDraw) {
  TableWorld t;
  t.AddEveryFiveMinutes(60);
  std::vector<std::uint64_t> versions;  // cells written by the time of each wait
  t.w.host.OnWait([&] { versions.push_back(t.w.ctx.text.Version()); });
  t.w.host.Type("0");
  t.w.host.PressEnter();
  t.w.host.Press(kDown, 1);
  for (int i = 1; i < 40; ++i) t.w.host.Press(kDown);
  EXPECT_THROW(ShowDataText(t.w.ctx, t.set, t.fileName), test::ScriptEnded);
  ASSERT_GE(versions.size(), 2u);
  EXPECT_LE(versions.back() - versions[versions.size() - 2], 1u + 12u * 74u + 33u);
  EXPECT_EQ(t.Position(), " First Line: Sample   41 Of   60 ");
  EXPECT_EQ(t.Line(1).substr(9, 8), "13:20:00");
}

// A move by one line scrolls the window and writes the one line that came
// in (and the position line): far fewer cells than a redraw of twelve.
TEST_F(TextDisplay, AOneLineMoveWritesOneLine) {
  TableWorld t;
  t.AddEveryFiveMinutes(30);
  std::vector<std::uint64_t> versions;  // cells written by the time of each wait
  t.w.host.OnWait([&] { versions.push_back(t.w.ctx.text.Version()); });
  t.w.host.Type("0");
  t.w.host.PressEnter();
  for (const Key& k : {kPgDn, kDown, kUp}) t.w.host.Press(k, 1);
  EXPECT_THROW(ShowDataText(t.w.ctx, t.set, t.fileName), test::ScriptEnded);
  ASSERT_GE(versions.size(), 4u);
  const std::size_t last = versions.size() - 1;
  const std::uint64_t page = versions[last - 2] - versions[last - 3], down = versions[last - 1] - versions[last - 2],
                      up = versions[last] - versions[last - 1];
  EXPECT_GE(page, 12u * 74u);
  EXPECT_LE(down, 1u + 74u + 33u);  // one scroll, one line, the position line
  EXPECT_LE(up, 1u + 74u + 33u);
  EXPECT_EQ(t.Line(1).substr(9, 8), "11:00:00");  // record 13 again
}

TEST_F(TextDisplay, EscClosesTheBoxAndGivesBackTheColours) {
  TableWorld t;
  t.AddEveryFiveMinutes(3);
  SetColors(t.w.ctx, 14, 2);
  t.Run("0", {kDown}, true);
  ASSERT_TRUE(t.finished);
  for (int r = 3; r <= 18; ++r) EXPECT_EQ(t.w.Row(r, 2, 80), std::string(79, '\xB1')) << r;
  EXPECT_EQ(t.w.Row(25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(t.w.ctx.screen.CurrentColors, (ColorPair{14, 2}));
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The heading and one line per record, each ended by CR LF, nothing else.
TEST_F(TextDisplay, PrintToDiskWritesTheTableToThePrnFile) {
  TableWorld t;
  t.w.ctx.config.Instrument = InstrumentModel::Ppm548;
  t.Add(.062, 10, 0);
  t.Add(54, 10, 5);
  t.Add(0, 10, 15);
  t.Run("15", {Key::Ascii('F')}, true);
  ASSERT_TRUE(t.finished);
  EXPECT_EQ(ReadText("DATA.PRN"),
            "   ppm     Time      Date     Min.    Max.    Mean           Note     \r\n"
            "   .062  10:00:00  03/14/96   .062    .062                                \r\n"
            "         10:05:00  03/14/96   .062    .062             Sensor Saturated   \r\n"
            "   .000  10:15:00  03/14/96   0       .062    .031                        \r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"DATA.PRN"}));
}

// The name is cut at the last full stop: the old cut of four characters
// gave REPOR.PRN and the hidden .PRN.
TEST_F(TextDisplay, PrintToDiskNamesTheFileByTheLastFullStop) {
  struct Case {
    const char* Data;
    const char* Prn;
  };
  for (Case c : {Case{"DATA.001", "DATA.PRN"}, Case{"REPORT.1A", "REPORT.PRN"}, Case{"X.9", "X.PRN"}}) {
    SCOPED_TRACE(c.Data);
    std::filesystem::remove(c.Prn);
    TableWorld t;
    t.fileName = c.Data;
    t.AddEveryFiveMinutes(2);
    t.Run("0", {Key::Ascii('f')}, true);
    EXPECT_EQ(Names(), std::vector<std::string>{c.Prn});
    std::filesystem::remove(c.Prn);
  }
}

// An old table is replaced whole, a longer one too.
TEST_F(TextDisplay, PrintToDiskReplacesTheFileWhole) {
  WriteText("DATA.PRN", "an older table, longer than the new one will be\r\n" + std::string(4000, 'x'));
  TableWorld t;
  t.AddEveryFiveMinutes(1);
  t.Run("0", {Key::Ascii('F')}, true);
  EXPECT_EQ(ReadText("DATA.PRN"),
            "  mg/m3    Time      Date     Min.    Max.    Mean           Note     \r\n"
            "   .01   10:00:00  03/14/96   .01     .01     .01                         \r\n");
}

// Every step of print to disk failing with ENOSPC, EIO, EACCES and EROFS,
// and the write cut short: the message of the step (the file-name test's
// own for its numbers), the old .PRN file whole until the rename is made,
// no temporary left, and the table stays open with its key help and title.
class PrintToDiskFault : public ScenarioTest, public ::testing::WithParamInterface<test::DiskFault> {};

struct PrnOutcome {
  std::string Alert;  // "" for none
  bool NewFile;
};

// The calls of print to disk: the file-name test opens, checks and closes
// the name (open 1, stat 1, close 1); the replace looks at the old file
// (stat 2), then creates, writes, syncs, closes (close 2), renames and
// syncs the folder.
PrnOutcome PrnOutcomeOf(const test::DiskFault& f) {
  switch (f.Call) {
    case FileCall::Open:
      if (f.Errno == EIO) return {"Drive I/O Error", false};
      if (test::IsWriteProtected(f)) return {"Permission Denied", false};
      return {"", true};  // Disk Full is none of the file-name test's numbers
    case FileCall::Stat:
    case FileCall::Create: return {"Error Creating File: DATA.PRN", false};
    case FileCall::SyncDirectory: return {"Error Writing File: DATA.PRN", true};
    default: return {"Error Writing File: DATA.PRN", false};
  }
}

TEST_P(PrintToDiskFault, SaysSoKeepsTheOldFileAndTheTableStays) {
  const test::DiskFault& fault = GetParam();
  const std::string old = "an older table\r\n";
  WriteText("DATA.PRN", old);
  TableWorld t;
  t.AddEveryFiveMinutes(3);
  std::set<std::string> alerts;
  t.w.host.OnWait([&] {
    std::string row = t.w.Row(1);
    row.erase(0, row.find_first_not_of(' '));
    row.erase(row.find_last_not_of(' ') + 1);
    if (row != "Vantor Communications Interface Program") alerts.insert(row);
  });
  t.w.files.SetSyncs(true);
  t.w.files.Arm(fault);
  t.w.host.Type("0");
  t.w.host.PressEnter();
  t.w.host.Press(Key::Ascii('F'));
  t.w.host.Press(Key::Ascii(' '), 5);  // past the pause, for the file-name test's key wait
  EXPECT_THROW(ShowDataText(t.w.ctx, t.set, t.fileName), test::ScriptEnded);  // where the keys run out
  const PrnOutcome expected = PrnOutcomeOf(fault);
  EXPECT_TRUE(t.w.files.FaultStruck());
  EXPECT_EQ(alerts, expected.Alert.empty() ? std::set<std::string>{} : std::set<std::string>{expected.Alert});
  if (expected.NewFile) {
    EXPECT_EQ(ReadText("DATA.PRN").substr(0, 9), "  mg/m3  ");
  } else {
    EXPECT_EQ(ReadText("DATA.PRN"), old);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"DATA.PRN"});
  EXPECT_EQ(t.Position(), " First Line: Sample    1 Of    3 ");
  EXPECT_NE(t.w.Row(25).find("P=Print Data"), std::string::npos);
  EXPECT_EQ(t.w.Row(1, 21, 59), "Vantor Communications Interface Program");
}

INSTANTIATE_TEST_SUITE_P(EachStep, PrintToDiskFault,
                         ::testing::ValuesIn(test::EachStepWithEachErrno({{FileCall::Open, 1},
                                                                          {FileCall::Stat, 2},
                                                                          {FileCall::Create, 1},
                                                                          {FileCall::Write, 1},
                                                                          {FileCall::Sync, 1},
                                                                          {FileCall::Close, 2},
                                                                          {FileCall::Rename, 1},
                                                                          {FileCall::SyncDirectory, 1}})),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

// A name that the file-name test refuses writes nothing; the table stays.
TEST_F(TextDisplay, PrintToDiskOnARefusedNameWritesNothing) {
  std::filesystem::create_directory("DATA.PRN");
  TableWorld t;
  t.AddEveryFiveMinutes(3);
  std::vector<std::string> alerts;
  t.w.host.OnWait([&] {
    if (t.w.Row(1).find("Error") != std::string::npos) alerts.push_back(t.w.Row(1));
  });
  t.w.host.Type("0");
  t.w.host.PressEnter();
  t.w.host.Press(Key::Ascii('F'));
  t.w.host.Press(Key::Ascii(' '), 5);  // past the pause, to the key wait
  EXPECT_THROW(ShowDataText(t.w.ctx, t.set, t.fileName), test::ScriptEnded);
  ASSERT_FALSE(alerts.empty());
  EXPECT_NE(alerts.front().find("Path/File Access Error"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("DATA.PRN"));
  EXPECT_TRUE(std::filesystem::is_empty("DATA.PRN"));
  EXPECT_EQ(t.Position(), " First Line: Sample    1 Of    3 ");
}

// P hands the table to the printing and comes back to the table.
// P prints the table and comes back to it; a key typed during the printout
// is taken by the printout's ESC check, so the next key comes after it.
TEST_F(TextDisplay, PrintComesBackToTheTable) {
  TableWorld t;
  t.AddEveryFiveMinutes(3);
  t.w.host.Type("0");
  t.w.host.PressEnter();
  t.w.host.Press(Key::Ascii('p'));
  t.w.host.Press(kDown, 1.0);
  try {
    ShowDataText(t.w.ctx, t.set, t.fileName);
  } catch (const test::ScriptEnded&) {
  }
  const std::string& printed = t.w.printer.Bytes();
  EXPECT_NE(printed.find("  File Name: DATA.001"), std::string::npos);
  EXPECT_NE(printed.find(t.Line(1) + "\r\n"), std::string::npos) << "the row on show is printed";
  EXPECT_EQ(t.Position(), " First Line: Sample    2 Of    3 ");
  EXPECT_NE(t.w.Row(25).find("P=Print Data"), std::string::npos);
}


// ESC ends the table at once: a key typed after it belongs to the screen
// that comes next, and an F behind it writes no .PRN file.
TEST_F(TextDisplay, KeysTypedAfterEscAreLeftForTheNextScreen) {
  TableWorld t;
  t.AddEveryFiveMinutes(3);
  t.Run("0", {kEsc, Key::Ascii('F'), kDown});
  ASSERT_TRUE(t.finished);
  EXPECT_EQ(Names(), std::vector<std::string>{});
  EXPECT_EQ(ReadKeyNoWait(t.w.ctx).value_or(Key{}).Char, 'F');
  EXPECT_EQ(ReadKeyNoWait(t.w.ctx).value_or(Key{}).Scan, scan::Down);
}

}  // namespace
}  // namespace vtx
