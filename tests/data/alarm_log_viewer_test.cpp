// The alarm log viewer: the line rules of ALARM.LOG, the missing log, the
// paged box with its position line, a log with no usable line, a log longer
// than the viewer holds, and P handing the lines to the text printing.
#include "data/alarm_log_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "core/context.h"
#include "core/error_handler.h"
#include "core/keys.h"
#include "tests/support/keys.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using namespace test::keys;

using test::ScenarioTest;
using test::World;
using test::WriteFileBytes;

std::string Padded(std::string text) {
  text.resize(74, ' ');
  return text;
}

// "alarm 1" ... "alarm n", one CR LF line each.
std::string NumberedLog(int n) {
  std::string log;
  for (int i = 1; i <= n; ++i) log += "alarm " + std::to_string(i) + "\r\n";
  return log;
}

std::string PositionLine(const World& w) { return w.Row(17, 12, 49); }
std::string Position(int first, int count) {
  char text[64];
  std::snprintf(text, sizeof text, " First Line: Alarm Event %4d Of %4d ", first, count);
  return text;
}
std::string WindowLine(const World& w, int line) { return w.Row(4 + line, 5, 78); }

struct LineCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Lines;  // before padding
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }
class AlarmLogLineRules : public ::testing::TestWithParam<LineCase> {};

// The lines of bytes gathered from their end in blocks of blockBytes, as
// the viewer reads the file.
std::vector<std::string> LinesInBlocks(std::string_view bytes, std::size_t blockBytes,
                                       std::size_t keep = AlarmLogCapacity) {
  AlarmLogTail tail(keep);
  while (!bytes.empty()) {
    const std::size_t start = bytes.size() > blockBytes ? bytes.size() - blockBytes : 0;
    if (!tail.TakeEarlier(bytes.substr(start))) break;
    bytes = bytes.substr(0, start);
  }
  return tail.Finish();
}

// Whole, and cut into blocks of every small size, so that a block edge
// falls inside every line, between every CR and its LF, and on each side of
// every form feed.
TEST_P(AlarmLogLineRules, KeepTheUsableLinesAt74Characters) {
  const LineCase& c = GetParam();
  std::vector<std::string> want;
  for (const auto& l : c.Lines) want.push_back(Padded(l));
  EXPECT_EQ(AlarmLogLines(c.Bytes), want);
  for (std::size_t block : {1, 2, 3, 4, 5, 7, 11, 64})
    EXPECT_EQ(LinesInBlocks(c.Bytes, block), want) << "blocks of " << block;
}

const LineCase kLineCases[] = {
    {"CrLfLinesInFileOrder", "first\r\nsecond\r\n", {"first", "second"}},
    {"EmptyLinesAreSkipped", "\r\nfirst\r\n\r\n\r\nsecond\r\n\r\n", {"first", "second"}},
    {"AFormFeedAnywhereSkipsTheLine", "\fpage\r\nkept\r\nmid\fdle\r\nend\f\r\n", {"kept"}},
    {"ALineOf80IsCutTo74", std::string(74, 'a') + "bbbbbb\r\n", {std::string(74, 'a')}},
    {"BlanksAreALine", "   \r\n", {"   "}},
    {"TheLastLineNeedsNoLineEnd", "one\r\ntwo", {"one", "two"}},
    {"BareLineFeedsEndLinesToo", "one\ntwo\n", {"one", "two"}},
    {"AFormFeedFarIntoALongLineSkipsIt", std::string(100, 'x') + "\fyy\r\nkept\r\n", {"kept"}},
    {"OnlyTheCarriageReturnBeforeTheLineFeedEndsTheLine", "a\r\r\n\rb\r\n", {"a\r", "\rb"}},
    {"TheLastLineMayEndInACarriageReturnAlone", "one\r\ntwo\r", {"one", "two"}},
    {"NothingUsable", "\r\n\f\r\n\r\n", {}},
    {"EmptyFile", "", {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, AlarmLogLineRules, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AlarmLogLines, ALongerLogKeepsItsNewest880Lines) {
  const std::vector<std::string> lines = AlarmLogLines(NumberedLog(1000));
  ASSERT_EQ(lines.size(), 880u);
  EXPECT_EQ(lines.front(), Padded("alarm 121"));
  EXPECT_EQ(lines.back(), Padded("alarm 1000"));
  EXPECT_EQ(AlarmLogLines(NumberedLog(880)).front(), Padded("alarm 1"));
}

// Gathered from the end, the lines are complete once the newest 880 are
// held: the tail asks for nothing before them, and the line cut by the
// block that held the 880th is not taken in.
TEST(AlarmLogTail, StopsOnceItHoldsTheNewest880Lines) {
  const std::string log = NumberedLog(1000);
  const std::size_t newest = log.size() - log.find("alarm 121\r\n");
  AlarmLogTail tail;
  std::size_t taken = 0;
  while (taken < log.size()) {
    const std::size_t block = std::min<std::size_t>(100, log.size() - taken);
    taken += block;
    if (!tail.TakeEarlier(std::string_view(log).substr(log.size() - taken, block))) break;
  }
  EXPECT_GE(taken, newest);
  EXPECT_LT(taken, newest + 100);
  const std::vector<std::string> lines = tail.Finish();
  ASSERT_EQ(lines.size(), 880u);
  EXPECT_EQ(lines.front(), Padded("alarm 121"));
  EXPECT_EQ(lines.back(), Padded("alarm 1000"));
  EXPECT_EQ(LinesInBlocks(log, 7), lines);
}

class AlarmLogViewer : public ScenarioTest {
 protected:
  // The viewer on the scripted keys until they run out.
  void ViewUntilTheKeysRunOut(World& w, const std::vector<Key>& keys) {
    for (const Key& k : keys) w.host.Press(k);
    DrawBackgroundScreen(w.ctx);
    EXPECT_THROW(ViewAlarmLog(w.ctx), test::ScriptEnded);
  }
};

TEST_F(AlarmLogViewer, WithoutTheLogSaysSoInARedBoxAndReturnsAfterAKey) {
  {
    World w;
    DrawBackgroundScreen(w.ctx);
    EXPECT_THROW(ViewAlarmLog(w.ctx), test::ScriptEnded);
    // "Alarm Log File Not Present" centred both ways: 30 by 3 at column 26, row 11.
    EXPECT_EQ(w.Row(12, 28, 53), "Alarm Log File Not Present");
    EXPECT_EQ(w.Row(11, 26, 26), "\xC9");
    EXPECT_EQ(w.Row(13, 55, 55), "\xBC");
    EXPECT_EQ(w.Attr(12, 28), 0x4F);
    EXPECT_EQ(w.FindRow("Alarm Log"), 12);  // no viewer box
  }
  World w;
  w.host.Press(Key::Ascii('x'));
  DrawBackgroundScreen(w.ctx);
  SetColors(w.ctx, 14, 2);
  ViewAlarmLog(w.ctx);
  EXPECT_EQ(w.Row(12, 24, 57), std::string(34, '\xB1'));
  EXPECT_EQ(w.ctx.screen.CurrentColors, (ColorPair{14, 2}));
}

TEST_F(AlarmLogViewer, ALogOf30OpensOnItsFirst12Lines) {
  WriteFileBytes("ALARM.LOG", NumberedLog(30));
  World w;
  ViewUntilTheKeysRunOut(w, {});
  EXPECT_EQ(w.Row(3, 4, 79), "\xC9[Alarm Log]" + std::string(63, '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(4, 5, 78), std::string(74, ' '));  // no heading
  for (int line = 1; line <= 12; ++line) EXPECT_EQ(WindowLine(w, line), Padded("alarm " + std::to_string(line)));
  EXPECT_EQ(PositionLine(w), Position(1, 30));
  EXPECT_NE(w.Row(25).find("\x18\x19, PAGEUP/DWN | P=Print Data | <ESC>=Exit"), std::string::npos) << w.Row(25);
}

struct PageCase {
  const char* Name;
  std::vector<Key> Keys;
  int First;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.Name; }
class AlarmLogPaging : public AlarmLogViewer, public ::testing::WithParamInterface<PageCase> {};

// A log of 30 lines.
TEST_P(AlarmLogPaging, MoveTheFirstLine) {
  const PageCase& c = GetParam();
  WriteFileBytes("ALARM.LOG", NumberedLog(30));
  World w;
  ViewUntilTheKeysRunOut(w, c.Keys);
  EXPECT_EQ(PositionLine(w), Position(c.First, 30));
  for (int line = 1; line <= 12; ++line) {
    const int n = c.First + line - 1;
    EXPECT_EQ(WindowLine(w, line), n <= 30 ? Padded("alarm " + std::to_string(n)) : std::string(74, ' ')) << line;
  }
}

const PageCase kPageCases[] = {
    {"EndShowsTheLastLineAndBlanks", {kEnd}, 30},
    {"DownScrollsOne", {kDown}, 2},
    {"UpOnTheFirstStays", {kUp}, 1},
    {"DownOnTheLastStays", {kEnd, kDown}, 30},
    {"PageDownMovesTwelve", {kPgDn}, 13},
    {"PageDownStopsAtTheLast", {kPgDn, kPgDn, kPgDn}, 30},
    {"PageUpStopsAtTheFirst", {kDown, kDown, kPgUp}, 1},
    {"HomeAfterEnd", {kEnd, kHome}, 1},
    {"UpAfterPageDownScrollsBack", {kPgDn, kUp}, 12},
    {"LettersOtherThanPMoveNothing", {kDown, Key::Ascii('f'), Key::Ascii('x')}, 2},
};
INSTANTIATE_TEST_SUITE_P(Cases, AlarmLogPaging, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The log is found as a DOS folder found it, names differing only in case
// being one name: ALARM.LOG itself, else the first in name order of the
// names that match it without regard to case; the log found is the log shown.
struct LogNameCase {
  const char* Name;
  std::vector<std::string> Logs;  // log i holds "log i line 1", "log i line 2", ...: i + 1 lines
  int Shown;                      // the index of the log shown
};
void PrintTo(const LogNameCase& c, std::ostream* os) { *os << c.Name; }
class AlarmLogNames : public AlarmLogViewer, public ::testing::WithParamInterface<LogNameCase> {};

TEST_P(AlarmLogNames, ShowTheLogFound) {
  const LogNameCase& c = GetParam();
  auto line = [](std::size_t log, int n) { return "log " + std::to_string(log) + " line " + std::to_string(n); };
  for (std::size_t i = 0; i < c.Logs.size(); ++i) {
    std::string text;
    for (int n = 1; n <= static_cast<int>(i) + 1; ++n) text += line(i, n) + "\r\n";
    WriteFileBytes(c.Logs[i], text);
  }
  World w;
  ViewUntilTheKeysRunOut(w, {});
  const int count = c.Shown + 1;
  EXPECT_EQ(PositionLine(w), Position(1, count));
  for (int n = 1; n <= count; ++n) EXPECT_EQ(WindowLine(w, n), Padded(line(static_cast<std::size_t>(c.Shown), n)));
  EXPECT_NE(w.Row(1).find("Vantor Communications Interface Program"), std::string::npos) << w.Row(1);
}

const LogNameCase kLogNameCases[] = {
    {"OnlyALowerCaseLog", {"alarm.log"}, 0},
    {"OnlyAMixedCaseLog", {"Alarm.Log"}, 0},
    {"TheExactNameBeforeALowerCaseOne", {"alarm.log", "ALARM.LOG"}, 1},
    {"TheFirstInNameOrderWithoutTheExactName", {"alarm.log", "Alarm.log", "ALARM.log"}, 2},
};
INSTANTIATE_TEST_SUITE_P(Cases, AlarmLogNames, ::testing::ValuesIn(kLogNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(AlarmLogViewer, ALogWithoutAUsableLineShowsAnEmptyBox) {
  WriteFileBytes("ALARM.LOG", "\r\n\f\r\n\r\n");
  World w;
  ViewUntilTheKeysRunOut(w, {kDown, kEnd, kPgDn});
  for (int line = 1; line <= 12; ++line) EXPECT_EQ(WindowLine(w, line), std::string(74, ' ')) << line;
  EXPECT_EQ(PositionLine(w), Position(1, 0));
}

TEST_F(AlarmLogViewer, ALogOfMoreThan880LinesShowsItsNewest) {
  WriteFileBytes("ALARM.LOG", NumberedLog(1000));
  World w;
  ViewUntilTheKeysRunOut(w, {});
  EXPECT_EQ(WindowLine(w, 1), Padded("alarm 121"));
  EXPECT_EQ(PositionLine(w), Position(1, 880));
  World end;
  ViewUntilTheKeysRunOut(end, {kEnd});
  EXPECT_EQ(WindowLine(end, 1), Padded("alarm 1000"));
  EXPECT_EQ(PositionLine(end), Position(880, 880));
}

// A log with 256 MiB of nothing before its last 1000 lines (a sparse file,
// so it costs no disk) opens on its newest 880 after reading its end only:
// each read moves one block, so a few reads are a few blocks.
TEST_F(AlarmLogViewer, AHugeLogIsReadFromItsEndOnly) {
  constexpr std::uintmax_t kHole = std::uintmax_t{256} << 20;
  WriteFileBytes("ALARM.LOG", "");
  std::filesystem::resize_file("ALARM.LOG", kHole);
  std::ofstream("ALARM.LOG", std::ios::binary | std::ios::app) << NumberedLog(1000);
  World w;
  ViewUntilTheKeysRunOut(w, {kEnd});
  EXPECT_EQ(WindowLine(w, 1), Padded("alarm 1000"));
  EXPECT_EQ(PositionLine(w), Position(880, 880));
  EXPECT_LE(w.files.Calls(FileCall::Read), 2);
}

TEST_F(AlarmLogViewer, PPrintsTheUsableLinesWithAnEmptyHeading) {
  WriteFileBytes("ALARM.LOG", "one\r\n\r\n\fskipped\r\n" + std::string(80, 'w') + "\r\nthree\r\n");
  for (Key print : {Key::Ascii('P'), Key::Ascii('p')}) {
    World w;
    struct Printed {
      std::vector<std::string> Lines;
      std::string Heading, FileName;
    };
    std::vector<Printed> printed;
    const TextPrinter printer = [&](Context& ctx, int count, const PrintLine& line, const std::string& heading,
                                    const std::string& fileName) {
      Printed p{{}, heading, fileName};
      for (int n = 1; n <= count; ++n) p.Lines.push_back(line(n));
      printed.push_back(p);
      ShowMessage(ctx, "Printer Not Ready");  // what printing leaves on the message line
    };
    w.host.Press(kDown);
    w.host.Press(print, 1);
    DrawBackgroundScreen(w.ctx);
    EXPECT_THROW(ViewAlarmLog(w.ctx, printer), test::ScriptEnded);
    ASSERT_EQ(printed.size(), 1u) << print.Char;
    EXPECT_EQ(printed[0].Lines, (std::vector<std::string>{Padded("one"), std::string(74, 'w'), Padded("three")}));
    EXPECT_EQ(printed[0].Heading, "");
    EXPECT_EQ(printed[0].FileName, "ALARM.LOG");
    // The key help comes back and the window stays where it was.
    EXPECT_NE(w.Row(25).find("P=Print Data | <ESC>=Exit"), std::string::npos) << w.Row(25);
    EXPECT_EQ(PositionLine(w), Position(2, 3));
  }
}

TEST_F(AlarmLogViewer, EscErasesTheBoxAndGivesBackTheColours) {
  WriteFileBytes("ALARM.LOG", NumberedLog(30));
  World w;
  w.host.Press(kDown);
  w.host.Press(kEsc);
  DrawBackgroundScreen(w.ctx);
  SetColors(w.ctx, 14, 2);
  ViewAlarmLog(w.ctx);
  for (int row = 3; row <= 18; ++row) EXPECT_EQ(w.Row(row, 2, 79), std::string(78, '\xB1')) << row;
  EXPECT_EQ(w.Row(25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(w.ctx.screen.CurrentColors, (ColorPair{14, 2}));
}

// ESC ends the viewer at once: a P typed after it prints nothing here and
// is left, with the keys after it, for the screen that comes next.
TEST_F(AlarmLogViewer, KeysTypedAfterEscAreLeftForTheNextScreen) {
  WriteFileBytes("ALARM.LOG", NumberedLog(30));
  World w;
  int printed = 0;
  const TextPrinter printer = [&](Context&, int, const PrintLine&, const std::string&, const std::string&) {
    ++printed;
  };
  for (const Key& k : {kEsc, Key::Ascii('P'), kDown}) w.host.Press(k);
  DrawBackgroundScreen(w.ctx);
  ViewAlarmLog(w.ctx, printer);
  EXPECT_EQ(printed, 0);
  EXPECT_EQ(ReadKeyNoWait(w.ctx).value_or(Key{}).Char, 'P');
  EXPECT_EQ(ReadKeyNoWait(w.ctx).value_or(Key{}).Scan, scan::Down);
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

// Reading ALARM.LOG failing at each step with ENOSPC, EIO, EACCES and
// EROFS. The log's three alarm lines follow enough form-feed lines to fill
// more than a block. The calls: the existence test lists the folder and
// looks at the entry (list 1, stat 1); the read opens, checks, reads the
// log's end and the block before it, and closes (open 1, stat 2, read 1,
// read 2, close 1). A failing existence test finds no log ("Alarm
// Log File Not Present"); a failing read goes to the error handler, which
// ends the program for a full disk or an I/O error and tries again after a
// key on a write-protected disk; a failing close after the read loses
// nothing. The log is never touched.
class AlarmLogViewerFault : public ScenarioTest, public ::testing::WithParamInterface<test::DiskFault> {};

TEST_P(AlarmLogViewerFault, NotPresentEndsOrShowsTheLogAsTheHandlerSays) {
  const test::DiskFault& fault = GetParam();
  std::string log;
  for (int i = 0; i < 30000; ++i) log += "\f\r\n";
  log += NumberedLog(3);
  WriteFileBytes("ALARM.LOG", log);
  World w;
  DrawBackgroundScreen(w.ctx);
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(w.Row(1)); });
  w.files.Arm(fault);
  const bool existenceTest = fault.Call == FileCall::List || (fault.Call == FileCall::Stat && fault.Nth == 1);
  const bool read = !existenceTest && fault.Call != FileCall::Close;
  if (read && test::IsWriteProtected(fault)) w.host.PressEnter(1);  // the retry's key
  const bool ends = read && !test::IsWriteProtected(fault);

  if (ends) {
    try {
      ViewAlarmLog(w.ctx);
      ADD_FAILURE() << "the program went on";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.Number, test::IsDiskFull(fault) ? ErrorNumber(61) : ErrorNumber(57));
    }
    EXPECT_NE(w.Row(1).find(test::IsDiskFull(fault) ? "Disk Full, Fatal Error, Program Aborting"
                                                    : "Device I/O Error, Fatal Error, Program Aborting"),
              std::string::npos)
        << w.Row(1);
  } else {
    EXPECT_THROW(ViewAlarmLog(w.ctx), test::ScriptEnded);  // waiting in the box or the viewer
    if (existenceTest) {
      EXPECT_EQ(w.Row(12, 28, 53), "Alarm Log File Not Present");
    } else {
      EXPECT_EQ(PositionLine(w), Position(1, 3));
      EXPECT_EQ(WindowLine(w, 3), Padded("alarm 3"));
    }
    EXPECT_FALSE(w.host.KeysLeft());
    EXPECT_NE(w.Row(1).find("Vantor Communications Interface Program"), std::string::npos);
    bool permission = false;
    for (const std::string& row : alerts)
      permission = permission ||
                   row.find("Permission Denied, Please Remove Write Protect Tab From The Disk") != std::string::npos;
    EXPECT_EQ(permission, read && test::IsWriteProtected(fault));
  }
  EXPECT_TRUE(w.files.FaultStruck());
  EXPECT_EQ(test::ReadFileBytes("ALARM.LOG"), log);
}

INSTANTIATE_TEST_SUITE_P(EachStep, AlarmLogViewerFault,
                         ::testing::ValuesIn(test::EachStepWithEachErrno({{FileCall::List, 1},
                                                                          {FileCall::Stat, 1},
                                                                          {FileCall::Open, 1},
                                                                          {FileCall::Stat, 2},
                                                                          {FileCall::Read, 1},
                                                                          {FileCall::Read, 2},
                                                                          {FileCall::Close, 1}})),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

}  // namespace
}  // namespace vtx
