// The directory chooser on a real temporary folder: which files it lists
// and in what order, the entries with their dates and 12-hour times, the box
// with its count caption, the keys that pick a file, "No Files Found", and a
// folder of more files than the list holds.
#include "data/file_chooser.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <random>

#include "core/context.h"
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

// The Files menu's box: column 23, row 5, 15 rows; the window is rows 6-18
// from column 25, the highlight on row 12.
constexpr int kLeft = 23, kTop = 5, kHeight = 15, kMiddleRow = 12;

// A file with a chosen modification time, by the local clock.
void WriteFileAt(const std::string& name, int year, int month, int day, int hour, int minute) {
  WriteFileBytes(name, std::string(12, '\0'));
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

// The folder of the issue: four data files among things that are not.
void MakeMixedFolder() {
  WriteFileAt("DATA.002", 1999, 6, 22, 21, 5);
  WriteFileAt("X.9", 2001, 1, 2, 0, 7);
  WriteFileAt("NOTES.TXT", 1999, 6, 22, 10, 0);
  WriteFileAt("DATA.001", 1999, 6, 21, 12, 30);
  WriteFileAt("REPORT.1A", 2000, 12, 31, 11, 59);
  std::filesystem::create_directory("TEST.003");
  WriteFileAt(".X.004", 1999, 6, 22, 10, 0);
}

std::string Choose(World& w, const std::vector<Key>& keys) {
  for (const Key& k : keys) w.host.Press(k);
  DrawBackgroundScreen(w.ctx);
  return ChooseFile(w.ctx, Column(kLeft), Row(kTop), kHeight, "");
}

// The entry shown on window line `line` (1-13).
std::string WindowLine(const World& w, int line) { return w.Row(kTop + line, 25, 56); }

class FileChooser : public ScenarioTest {};

TEST_F(FileChooser, ListsTheFilesWithADigitExtensionByNameWithTheirDatesAndTimes) {
  MakeMixedFolder();
  World w;
  EXPECT_THROW(Choose(w, {}), test::ScriptEnded);  // waiting on the list
  // Entry 1 on the middle line, blanks above it and below the last.
  for (int line = 1; line <= 6; ++line) EXPECT_EQ(WindowLine(w, line), std::string(32, ' ')) << line;
  EXPECT_EQ(WindowLine(w, 7), "DATA.001      06/21/99  12:30pm ");
  EXPECT_EQ(WindowLine(w, 8), "DATA.002      06/22/99   9:05pm ");
  EXPECT_EQ(WindowLine(w, 9), "REPORT.1A     12/31/00  11:59am ");
  EXPECT_EQ(WindowLine(w, 10), "X.9           01/02/01  12:07am ");
  for (int line = 11; line <= 13; ++line) EXPECT_EQ(WindowLine(w, line), std::string(32, ' ')) << line;
  // The highlight covers the entry's 31 characters, black on light grey.
  for (int c = 25; c <= 55; ++c) EXPECT_EQ(w.Attr(kMiddleRow, c), 0x70) << c;
  EXPECT_EQ(w.Attr(kMiddleRow, 56), 0x1F);
  EXPECT_EQ(w.Attr(kMiddleRow + 1, 25), 0x1F);
  // The box, its title and the count caption in the bottom border.
  EXPECT_EQ(w.Row(kTop, kLeft, kLeft + 34), "\xC9[Directory]" + std::string(22, '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(kTop + kHeight - 1, kLeft + 13, kLeft + 22), " 4  Files ");
  EXPECT_EQ(w.Row(kTop + kHeight - 1, kLeft + 12, kLeft + 12), "\xCD");
  EXPECT_EQ(w.Row(kTop + kHeight - 1, kLeft + 23, kLeft + 23), "\xCD");
  EXPECT_NE(w.Row(25).find("\x18\x19=Move | \x11\xC4\xD9=Select | <ESC>=Quit"), std::string::npos) << w.Row(25);
}

TEST_F(FileChooser, TheCaptionSaysFileForOneAndFilesForMore) {
  WriteFileAt("ONLY.001", 2000, 1, 1, 8, 0);
  {
    World w;
    EXPECT_THROW(Choose(w, {}), test::ScriptEnded);
    EXPECT_EQ(w.Row(kTop + kHeight - 1, kLeft + 13, kLeft + 21), " 1  File\xCD");
  }
  WriteFileAt("ONLY.002", 2000, 1, 1, 8, 0);
  World w;
  EXPECT_THROW(Choose(w, {}), test::ScriptEnded);
  EXPECT_EQ(w.Row(kTop + kHeight - 1, kLeft + 13, kLeft + 22), " 2  Files ");
}

struct EntryCase {
  const char* Name;
  int Hour, Minute;
  const char* Clock;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.Name; }
class DirectoryEntryClock : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DirectoryEntryClock, ShowsTheTwelveHourClock) {
  const EntryCase& c = GetParam();
  const std::string entry = DirectoryEntry("TEST.001", {6, 22, 1999}, {c.Hour, c.Minute, 0});
  EXPECT_EQ(entry, std::string("TEST.001      06/22/99") + c.Clock);
  EXPECT_EQ(entry.size(), 31u);
}

const EntryCase kEntryCases[] = {
    {"Midnight", 0, 0, "  12:00am"},   {"EarlyMorning", 1, 5, "   1:05am"}, {"BeforeNoon", 11, 59, "  11:59am"},
    {"Noon", 12, 0, "  12:00pm"},      {"Afternoon", 13, 1, "   1:01pm"},   {"Evening", 21, 5, "   9:05pm"},
    {"LastHour", 23, 59, "  11:59pm"},
};
INSTANTIATE_TEST_SUITE_P(Hours, DirectoryEntryClock, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct PickCase {
  const char* Name;
  std::vector<Key> Keys;  // ENTER or ESC last
  const char* Chosen;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.Name; }
class FileChooserKeys : public ScenarioTest, public ::testing::WithParamInterface<PickCase> {};

// Eight files: DATA.001, DATA.002, REPORT.1A, RUN.001 to RUN.004, X.9.
TEST_P(FileChooserKeys, PickTheFile) {
  const PickCase& c = GetParam();
  for (const char* name : {"DATA.001", "DATA.002", "REPORT.1A", "RUN.001", "RUN.002", "RUN.003", "RUN.004", "X.9"})
    WriteFileAt(name, 2000, 1, 1, 8, 0);
  World w;
  EXPECT_EQ(Choose(w, c.Keys), c.Chosen);
}

const PickCase kPickCases[] = {
    {"EnterTakesTheFirstEntry", {kEnter}, "DATA.001"},
    {"EscChoosesNothing", {kDown, kEsc}, ""},
    {"LetterSearchStartsAfterTheHighlight", {Key::Ascii('d'), kEnter}, "DATA.002"},
    {"LetterSearchWrapsToTheFirst", {Key::Ascii('d'), Key::Ascii('d'), kEnter}, "DATA.001"},
    {"LetterSearchIsInUpperCase", {Key::Ascii('R'), Key::Ascii('r'), kEnter}, "RUN.001"},
    {"LetterWithoutMatchStays", {kDown, Key::Ascii('q'), kEnter}, "DATA.002"},
    {"UpOnTheFirstGoesToTheLast", {kUp, kEnter}, "X.9"},
    {"DownOnTheLastGoesToTheFirst", {kEnd, kDown, kEnter}, "DATA.001"},
    {"PageUpFromTheFifthGoesToTheFirst", {kDown, kDown, kDown, kDown, kPgUp, kEnter}, "DATA.001"},
    {"PageDownStopsAtTheLast", {kPgDn, kEnter}, "X.9"},
    {"HomeAfterEnd", {kEnd, kHome, kEnter}, "DATA.001"},
    {"OtherKeysAreIgnored",
     {Key::Extended(scan::F5), Key::Ascii(ascii::Tab), Key::Ascii(' '), kDown, kEnter},
     "DATA.002"},
};
INSTANTIATE_TEST_SUITE_P(Cases, FileChooserKeys, ::testing::ValuesIn(kPickCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The window has 13 lines, rows 6 to 18: with more files than fit below the
// middle line, the last line shows entry 7 when the chooser opens.
TEST_F(FileChooser, TheWindowsLastLineShowsTheSeventhEntry) {
  for (const char* name : {"DATA.001", "DATA.002", "REPORT.1A", "RUN.001", "RUN.002", "RUN.003", "RUN.004", "X.9"})
    WriteFileAt(name, 2000, 1, 1, 8, 0);
  World w;
  EXPECT_THROW(Choose(w, {}), test::ScriptEnded);
  EXPECT_EQ(WindowLine(w, 7), "DATA.001      01/01/00   8:00am ");
  EXPECT_EQ(WindowLine(w, 13), "RUN.004       01/01/00   8:00am ");
  EXPECT_EQ(w.Attr(kTop + 13, 25), 0x1F);
  EXPECT_EQ(w.Row(kTop + 14, kLeft, kLeft), "\xC8");  // the bottom border below it
}

// PAGE DOWN moves by the window's 13 lines: from entry 1 of 20 to entry
// 14, which stands on the middle line with entries 8 to 20 around it.
TEST_F(FileChooser, PageDownMovesByTheWindowsThirteenLines) {
  for (int i = 1; i <= 20; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "RUN.%03d", i);
    WriteFileAt(name, 2000, 1, 1, 8, 0);
  }
  World w;
  EXPECT_THROW(Choose(w, {kPgDn}), test::ScriptEnded);
  EXPECT_EQ(w.Row(kMiddleRow, 25, 38), "RUN.014       ");
  EXPECT_EQ(w.Attr(kMiddleRow, 25), 0x70);
  EXPECT_EQ(WindowLine(w, 1).substr(0, 14), "RUN.008       ");
  EXPECT_EQ(WindowLine(w, 13).substr(0, 14), "RUN.020       ");

  World chosen;
  EXPECT_EQ(Choose(chosen, {kPgDn, kEnter}), "RUN.014");
}

// Keys typed ahead are all handled before the list is drawn again: forty
// Down keys that arrive together cost at most one draw of the 13 lines, not
// forty scrolls each with its two recoloured lines.
TEST_F(FileChooser, TypedAheadKeysAreAllHandledBeforeOneDraw) {
  for (int i = 1; i <= 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "RUN.%03d", i);
    WriteFileAt(name, 2000, 1, 1, 8, 0);
  }
  World w;
  std::vector<std::uint64_t> versions;  // cells written by the time of each wait
  w.host.OnWait([&] { versions.push_back(w.ctx.text.Version()); });
  w.host.Press(kDown, 1);
  EXPECT_THROW(Choose(w, std::vector<Key>(39, kDown)), test::ScriptEnded);
  ASSERT_GE(versions.size(), 2u);
  EXPECT_LE(versions.back() - versions[versions.size() - 2], 1u + 13u * 32u);
  EXPECT_EQ(w.Row(kMiddleRow, 25, 38), "RUN.041       ");
  EXPECT_EQ(w.Attr(kMiddleRow, 25), 0x70);
  EXPECT_EQ(WindowLine(w, 1).substr(0, 14), "RUN.035       ");
}

TEST_F(FileChooser, ClosingErasesTheBoxAndGivesBackTheColours) {
  MakeMixedFolder();
  World w;
  w.host.Press(kEnter);
  DrawBackgroundScreen(w.ctx);
  SetColors(w.ctx, 14, 2);
  EXPECT_EQ(ChooseFile(w.ctx, Column(kLeft), Row(kTop), kHeight, ""), "DATA.001");
  for (int r = kTop; r <= kTop + kHeight; ++r)
    EXPECT_EQ(w.Row(r, kLeft - 2, kLeft + 34), std::string(37, '\xB1')) << "row " << r;
  EXPECT_EQ(w.Row(25, 1, 79), std::string(79, ' '));
  EXPECT_EQ(w.ctx.screen.CurrentColors, (ColorPair{14, 2}));
}

TEST_F(FileChooser, NoDataFilesShowsNoFilesFound) {
  for (bool withOtherFiles : {false, true}) {
    if (withOtherFiles) {
      WriteFileAt("NOTES.TXT", 2000, 1, 1, 8, 0);
      std::filesystem::create_directory("DIR.001");
    }
    World w;
    EXPECT_THROW(Choose(w, {}), test::ScriptEnded) << withOtherFiles;  // waiting under the box
    // A prompt box of one line, centred, at row 10.
    EXPECT_EQ(w.Row(11, 34, 47), "No Files Found") << withOtherFiles;
    EXPECT_EQ(w.Row(10, 32, 32), "\xC9");
    EXPECT_EQ(w.Row(12, 49, 49), "\xBC");
    EXPECT_EQ(w.Attr(11, 34), 0x1F);
    EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos);

    World again;
    again.host.Press(kEnter);
    DrawBackgroundScreen(again.ctx);
    SetColors(again.ctx, 14, 2);
    EXPECT_EQ(ChooseFile(again.ctx, Column(kLeft), Row(kTop), kHeight, ""), "") << withOtherFiles;
    EXPECT_EQ(again.Row(11, 29, 50), std::string(22, '\xB1'));  // the box is gone
    EXPECT_EQ(again.ctx.screen.CurrentColors, (ColorPair{14, 2}));
    EXPECT_FALSE(again.host.KeysLeft());
  }
}

TEST_F(FileChooser, AFolderOfMoreThanTheListHoldsShowsTheFirstByName) {
  // The first pattern finds the F files; the file first by name is found
  // last, by the "*.9*" pattern.
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.001", i);
    WriteFileBytes(name, "");
  }
  WriteFileBytes("A.9", "");
  World w;
  const std::vector<std::string> entries = ScanDataFiles(w.ctx, "");
  ASSERT_EQ(entries.size(), 999u);
  EXPECT_EQ(entries.front().substr(0, 14), "A.9           ");
  EXPECT_EQ(entries.back().substr(0, 14), "F0997.001     ");
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));

  World chooser;
  EXPECT_THROW(Choose(chooser, {kEnd}), test::ScriptEnded);
  EXPECT_EQ(chooser.Row(kTop + kHeight - 1, kLeft + 13, kLeft + 24), " 999  Files ");
  EXPECT_EQ(chooser.Row(kMiddleRow, 25, 38), "F0997.001     ");
}

TEST_F(FileChooser, ScansTheFolderThePrefixNames) {
  std::filesystem::create_directory("SUB");
  WriteFileAt("SUB/IN.001", 2000, 1, 1, 8, 0);
  WriteFileAt("OUT.001", 2000, 1, 1, 8, 0);
  World w;
  const std::vector<std::string> entries = ScanDataFiles(w.ctx, "SUB/");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].substr(0, 14), "IN.001        ");
}

TEST(ShellSortEntries, SortsByCharacterCodesForEveryGapSequenceLength) {
  std::mt19937 random(12);
  // Sizes around the gaps 4, 13, 40 and 121, where a wrong start gap shows.
  for (int size : {0, 1, 2, 3, 4, 5, 12, 13, 14, 39, 40, 41, 120, 121, 122, 400}) {
    std::vector<std::string> entries;
    for (int i = 0; i < size; ++i) {
      std::string text(3, ' ');
      for (char& c : text) c = static_cast<char>(random() % 256);  // codes above 127 too
      entries.push_back(text);
    }
    std::vector<std::string> want = entries;
    std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
      });
    });
    ShellSortEntries(entries);
    EXPECT_EQ(entries, want) << size << " entries";
  }
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

// The directory listing failing with ENOSPC, EIO, EACCES and EROFS: a
// pattern whose search fails adds nothing and the other patterns are still
// searched; a file whose entry cannot be looked at is left out. Nothing is
// said, no file is touched, and the chooser works on what it found. The
// folder holds DATA.001 (found by the first pattern, "*.0*", the only file
// its listing looks at) and X.9 (found by the last, "*.9*").
struct ListingFault {
  test::DiskFault Fault;
  std::vector<std::string> Listed;  // empty: "No Files Found"
};

void PrintTo(const ListingFault& c, std::ostream* os) { *os << test::DiskFaultName(c.Fault); }

std::vector<ListingFault> ListingFaults() {
  std::vector<ListingFault> cases;
  for (const test::DiskFault& f :
       test::EachStepWithEachErrno({{FileCall::List, 1}, {FileCall::List, 10}, {FileCall::Stat, 1}}))
    cases.push_back({f, f.Call == FileCall::List && f.Nth == 10 ? std::vector<std::string>{"DATA.001"}
                                                                : std::vector<std::string>{"X.9"}});
  return cases;
}

class FileChooserListingFault : public ScenarioTest, public ::testing::WithParamInterface<ListingFault> {};

TEST_P(FileChooserListingFault, ListsWhatTheOtherSearchesFound) {
  const ListingFault& c = GetParam();
  WriteFileAt("DATA.001", 1999, 6, 21, 12, 30);
  WriteFileAt("X.9", 2001, 1, 2, 0, 7);
  World w;
  w.files.Arm(c.Fault);
  std::vector<std::string> names;
  for (const std::string& entry : ScanDataFiles(w.ctx, "")) names.push_back(entry.substr(0, entry.find(' ')));
  EXPECT_TRUE(w.files.FaultStruck());
  EXPECT_EQ(names, c.Listed);

  // The chooser on the same fault: ENTER takes the one file it lists.
  World chooser;
  chooser.files.Arm(c.Fault);
  EXPECT_EQ(Choose(chooser, {kEnter}), c.Listed.front());
  EXPECT_EQ(chooser.Row(1, 21, 59), "Vantor Communications Interface Program");
  EXPECT_EQ(test::ReadFileBytes("DATA.001"), std::string(12, '\0'));
}

INSTANTIATE_TEST_SUITE_P(EachStep, FileChooserListingFault, ::testing::ValuesIn(ListingFaults()),
                         [](const auto& info) { return test::DiskFaultName(info.param.Fault); });

// With the one data file behind the failing search, nothing is found.
TEST_F(FileChooser, AFailingSearchOfTheOnlyDataFileGivesNoFilesFound) {
  WriteFileAt("DATA.001", 1999, 6, 21, 12, 30);
  World w;
  w.files.FailNth(FileCall::List, 1, EIO);
  w.host.Press(kEnter);  // for "No Files Found"
  EXPECT_EQ(Choose(w, {}), "");
  EXPECT_TRUE(w.files.FaultStruck());
  EXPECT_FALSE(w.host.KeysLeft());
  EXPECT_EQ(w.Row(11, 29, 50), std::string(22, '\xB1'));  // the box is gone again
}

}  // namespace
}  // namespace vtx
