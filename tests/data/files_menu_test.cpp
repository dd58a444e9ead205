// The Files menu on the test doubles: the highlight rules, the current-file
// box, loading through the chooser (and a name the file-name test refuses),
// the displays handed the data in memory with its name, the visit to the
// command shell, and leaving the menu. The displays are recorders here.
#include "data/files_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/context.h"
#include "platform/error_numbers.h"
#include "tests/support/keys.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"

namespace vtx {
namespace {

using namespace test::keys;

using test::ScenarioTest;
using test::World;
using test::WriteFileBytes;

enum Item { Load = 1, Text, Graph, Log, DosShell, Previous };

// The menu box is 23 wide, centred (column 29), its top at row 9; item i
// stands on row 9 + i from column 31.
constexpr int kItemColumn = 31;

const std::string kShade = "\xB1";

// What a display was handed.
struct Shown {
  Item Screen;
  std::vector<DataRecord> Records;  // 1..Count
  std::string FileName;
};

struct Recorder {
  std::vector<Shown> Shows;
  int LogViews = 0;
  std::function<void()> OnLogView;

  StoredDataScreens Screens() {
    auto record = [this](Item screen) {
      return [this, screen](Context&, const DataSet& set, const std::string& name) {
        Shows.push_back({screen, {set.Records.begin() + 1, set.Records.begin() + 1 + set.Count}, name});
      };
    };
    return {record(Text), record(Graph), [this](Context&) {
              ++LogViews;
              if (OnLogView) OnLogView();
            }};
  }
};

std::vector<DataRecord> Records(int count, double first) {
  std::vector<DataRecord> records;
  for (int i = 0; i < count; ++i) records.push_back(RecordOf(Level(first + 0.001 * i), {6, 22, 1999}, {10, 5 * i, 0}));
  return records;
}

void WriteDataFile(const std::string& name, const std::vector<DataRecord>& records) {
  DataSet set(FilesMenuCapacity);
  std::copy(records.begin(), records.end(), set.Records.begin() + 1);
  set.Count = static_cast<int>(records.size());
  WriteFileBytes(name, EncodeRecords(set, set.Count));
}

// Moves to the item from the top and chooses it.
void Choose(World& w, Item item) {
  w.host.Press(kHome);
  for (int i = 1; i < item; ++i) w.host.Press(kDown);
  w.host.Press(kEnter);
}

// The item the menu highlights: black on light grey.
int Highlighted(const World& w) {
  int found = 0;
  for (int item = Load; item <= Previous; ++item)
    if (w.Attr(9 + item, kItemColumn) == 0x70) found = found == 0 ? item : -1;
  return found;
}

bool CurrentFileBoxShown(const World& w) { return w.Row(20, 60, 60) == "\xC9"; }
std::string CurrentFileBoxName(const World& w) { return w.Row(21, 62, 73); }

// Runs the menu on the scripted keys until they run out (the menu waits).
void RunUntilTheKeysRunOut(World& w, Recorder& r) {
  DrawBackgroundScreen(w.ctx);
  EXPECT_THROW(FilesMenu(w.ctx, r.Screens()), test::ScriptEnded);
}

class FilesMenuTest : public ScenarioTest {};

TEST_F(FilesMenuTest, OpensOnLoadWithoutACurrentFile) {
  World w;
  Recorder r;
  RunUntilTheKeysRunOut(w, r);
  EXPECT_EQ(Highlighted(w), Load);
  EXPECT_EQ(w.Row(9, 29, 51), "\xC9[Files Menu]" + std::string(9, '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(14, kItemColumn, kItemColumn + 12), "Use DOS Shell");
  EXPECT_FALSE(CurrentFileBoxShown(w));
}

TEST_F(FilesMenuTest, TheDisplaysWithNothingLoadedGoBackToLoad) {
  WriteDataFile("DATA.001", Records(3, 0.05));
  for (Item display : {Text, Graph}) {
    World w;
    Recorder r;
    Choose(w, display);
    RunUntilTheKeysRunOut(w, r);
    EXPECT_EQ(Highlighted(w), Load) << display;
    EXPECT_TRUE(r.Shows.empty()) << display;
    EXPECT_EQ(w.Row(25).find("No Data"), std::string::npos);  // no message
  }
}

TEST_F(FilesMenuTest, ALoadShowsTheCurrentFileAndHighlightsTheGraph) {
  WriteDataFile("DATA.001", Records(3, 0.05));
  World w;
  Recorder r;
  Choose(w, Load);
  w.host.Press(kEnter);  // the chooser's first entry
  RunUntilTheKeysRunOut(w, r);
  EXPECT_EQ(Highlighted(w), Graph);
  ASSERT_TRUE(CurrentFileBoxShown(w));
  EXPECT_EQ(w.Row(20, 60, 76), "\xC9" + std::string(15, '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(21, 60, 76), "\xBA DATA.001      \xBA");  // the name padded to 12
  EXPECT_EQ(w.Row(22, 60, 76), "\xC8\xCD\xCD\xCD filename \xCD\xCD\xBC");
  EXPECT_EQ(w.Attr(21, 62), 0x1F);
}

TEST_F(FilesMenuTest, TheDisplaysAreHandedTheLoadedDataAndItsName) {
  const auto records = Records(3, 0.05);
  WriteDataFile("DATA.001", records);
  World w;
  Recorder r;
  Choose(w, Load);
  w.host.Press(kEnter);
  w.host.Press(kEnter);  // on "Display Graph Mode"
  Choose(w, Text);
  w.host.Press(kEsc);
  DrawBackgroundScreen(w.ctx);
  FilesMenu(w.ctx, r.Screens());
  ASSERT_EQ(r.Shows.size(), 2u);
  EXPECT_EQ(r.Shows[0].Screen, Graph);
  EXPECT_EQ(r.Shows[1].Screen, Text);
  for (const Shown& s : r.Shows) {
    EXPECT_EQ(s.Records, records);
    EXPECT_EQ(s.FileName, "DATA.001");
  }
}

// DATA.015 and data.015 side by side are two files: the one chosen is the
// one loaded, with its own length, and its name is the current file's.
struct CaseNameCase {
  const char* Name;
  int Downs;  // in the chooser, from its first entry
  const char* FileName;
  int Count;
};
void PrintTo(const CaseNameCase& c, std::ostream* os) { *os << c.Name; }
class FilesMenuCaseNames : public FilesMenuTest, public ::testing::WithParamInterface<CaseNameCase> {};

TEST_P(FilesMenuCaseNames, TheChosenFileIsLoadedWithItsOwnLength) {
  const CaseNameCase& c = GetParam();
  std::vector<DataRecord> full;
  for (int i = 0; i < 1500; ++i)
    full.push_back({static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(PackDate(6, 22, 1999)),
                    static_cast<std::int16_t>(PackTime(10, 0, 0))});
  const std::vector<DataRecord> one = Records(1, 0.5);
  WriteDataFile("DATA.015", one);
  WriteDataFile("data.015", full);
  World w;
  Recorder r;
  Choose(w, Load);
  for (int i = 0; i < c.Downs; ++i) w.host.Press(kDown);
  w.host.Press(kEnter);
  w.host.Press(kEnter);  // "Display Graph Mode"
  w.host.Press(kEsc);
  DrawBackgroundScreen(w.ctx);
  FilesMenu(w.ctx, r.Screens());
  ASSERT_EQ(r.Shows.size(), 1u);
  EXPECT_EQ(r.Shows[0].FileName, c.FileName);
  EXPECT_EQ(r.Shows[0].Records.size(), static_cast<std::size_t>(c.Count));  // "Sample 1 Of 1" or "Of 1500"
  EXPECT_TRUE(r.Shows[0].Records == (c.Count == 1 ? one : full));
}

INSTANTIATE_TEST_SUITE_P(Cases, FilesMenuCaseNames,
                         ::testing::Values(CaseNameCase{"UpperCaseFirst", 0, "DATA.015", 1},
                                           CaseNameCase{"LowerCaseSecond", 1, "data.015", 1500}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FilesMenuTest, EscInTheChooserGoesBackToLoad) {
  WriteDataFile("DATA.001", Records(3, 0.05));
  for (bool noFiles : {false, true}) {
    if (noFiles) std::filesystem::remove("DATA.001");
    World w;
    Recorder r;
    Choose(w, Load);
    w.host.Press(kEsc);  // leaves the chooser, or ends "No Files Found"
    RunUntilTheKeysRunOut(w, r);
    EXPECT_EQ(Highlighted(w), Load) << noFiles;
    EXPECT_FALSE(CurrentFileBoxShown(w)) << noFiles;
  }
}

// A name the file-name test refuses leaves the data in memory and the
// current file as they were: the box, the table and the graph never show the
// old data under the new name.
TEST_F(FilesMenuTest, ARefusedNameKeepsTheCurrentFileTheDataInMemory) {
  const auto first = Records(3, 0.05);
  WriteDataFile("DATA.001", first);
  WriteDataFile("DATA.002", Records(5, 0.2));
  World w;
  Recorder r;
  // The disk refuses every name once the user has looked at the alarm log.
  r.OnLogView = [&w] { w.files.FailNth(FileCall::Open, 1, EACCES); };
  Choose(w, Load);
  w.host.Press(kEnter);  // DATA.001
  Choose(w, Log);
  Choose(w, Load);
  w.host.Press(kDown);
  w.host.Press(kEnter);           // DATA.002: "Permission Denied"
  w.host.Press(Key::Ascii('x'));  // "Press Any Key To Continue"
  RunUntilTheKeysRunOut(w, r);
  EXPECT_TRUE(w.files.FaultStruck());
  EXPECT_EQ(Highlighted(w), Graph);  // whether or not the load succeeded
  EXPECT_EQ(CurrentFileBoxName(w), "DATA.001    ");

  World shown;
  Recorder seen;
  seen.OnLogView = [&shown] { shown.files.FailNth(FileCall::Open, 1, EACCES); };
  Choose(shown, Load);
  shown.host.Press(kEnter);
  Choose(shown, Log);
  Choose(shown, Load);
  shown.host.Press(kDown);
  shown.host.Press(kEnter);
  shown.host.Press(Key::Ascii('x'));
  shown.host.Press(kEnter);  // "Display Graph Mode"
  shown.host.Press(kEsc);
  DrawBackgroundScreen(shown.ctx);
  FilesMenu(shown.ctx, seen.Screens());
  ASSERT_EQ(seen.Shows.size(), 1u);
  EXPECT_EQ(seen.Shows[0].Records, first);
  EXPECT_EQ(seen.Shows[0].FileName, "DATA.001");
}

TEST_F(FilesMenuTest, ARefusedFirstNameLeavesNothingLoaded) {
  WriteDataFile("DATA.001", Records(3, 0.05));
  World w;
  Recorder r;
  w.files.FailNth(FileCall::Open, 1, EACCES);
  Choose(w, Load);
  w.host.Press(kEnter);
  w.host.Press(Key::Ascii('x'));
  w.host.Press(kEnter);  // "Display Graph Mode": nothing in memory
  RunUntilTheKeysRunOut(w, r);
  EXPECT_TRUE(w.files.FaultStruck());
  EXPECT_FALSE(CurrentFileBoxShown(w));
  EXPECT_EQ(Highlighted(w), Load);
  EXPECT_TRUE(r.Shows.empty());
}

TEST_F(FilesMenuTest, TheShellLeavesTheBannerScreenAndComesBackWithTheDataIntact) {
  const auto records = Records(4, 0.07);
  WriteDataFile("DATA.001", records);
  World w;
  Recorder r;
  // While away the user changes the file on disk: the data in memory stays.
  w.shell.WhileAway([] { WriteDataFile("DATA.001", Records(9, 1.0)); });
  Choose(w, Load);
  w.host.Press(kEnter);
  Choose(w, DosShell);
  RunUntilTheKeysRunOut(w, r);
  ASSERT_EQ(w.shell.Visits().size(), 1u);
  const auto& visit = w.shell.Visits()[0];
  EXPECT_EQ(visit.Banner, "Type EXIT to return to VTX");
  // The screen left behind: light grey on black, the banner at the top left.
  const std::string banner = "Type EXIT to return to VTX";
  for (int r0 = 0; r0 < kScreenRows; ++r0)
    for (int c = 0; c < kScreenCols; ++c) {
      const DisplayCell& cell = visit.ScreenShown.Cells[r0][c];
      const char32_t want = r0 == 0 && c < static_cast<int>(banner.size()) ? banner[c] : U' ';
      ASSERT_EQ(cell.Glyph, want) << "row " << r0 + 1 << " column " << c + 1;
      ASSERT_EQ(cell.Fg, 7) << "row " << r0 + 1 << " column " << c + 1;
      ASSERT_EQ(cell.Bg, 0) << "row " << r0 + 1 << " column " << c + 1;
    }
  // Back on the same item, the background and the current file drawn again.
  EXPECT_EQ(Highlighted(w), DosShell);
  EXPECT_EQ(w.Row(1, 21, 59), kProgramTitle);
  EXPECT_EQ(w.Row(2, 1, 80), std::string(80, '\xB1'));
  EXPECT_EQ(CurrentFileBoxName(w), "DATA.001    ");

  WriteDataFile("DATA.001", records);
  World again;
  Recorder seen;
  again.shell.WhileAway([] { std::filesystem::remove("DATA.001"); });
  Choose(again, Load);
  again.host.Press(kEnter);
  Choose(again, DosShell);
  Choose(again, Text);
  again.host.Press(kEsc);
  DrawBackgroundScreen(again.ctx);
  FilesMenu(again.ctx, seen.Screens());
  ASSERT_EQ(seen.Shows.size(), 1u);
  EXPECT_EQ(seen.Shows[0].Records, records);
  EXPECT_EQ(seen.Shows[0].FileName, "DATA.001");
}

TEST_F(FilesMenuTest, AShellThatCannotStartSaysSoInABox) {
  World w;
  Recorder r;
  w.shell.FailToStart(kFileNotFound);
  Choose(w, DosShell);
  RunUntilTheKeysRunOut(w, r);  // waiting under the box
  const int row = w.FindRow("Cannot Start the Command Shell");
  ASSERT_GT(row, 0);
  EXPECT_NE(w.Row(row + 1).find("TESTSHELL"), std::string::npos);
  EXPECT_NE(w.Row(row + 2).find("File Not Found"), std::string::npos);
  const int col = static_cast<int>(w.Row(row).find("Cannot")) + 1;
  EXPECT_EQ(w.Attr(row, col), 0x4F);  // white on red
  EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos);

  World after;
  Recorder seen;
  after.shell.FailToStart(kPermissionDenied);
  Choose(after, DosShell);
  after.host.Press(Key::Ascii('x'));
  RunUntilTheKeysRunOut(after, seen);
  EXPECT_EQ(after.FindRow("Cannot Start the Command Shell"), 0);
  EXPECT_EQ(Highlighted(after), DosShell);
  EXPECT_EQ(after.Row(1, 21, 59), kProgramTitle);
}

TEST_F(FilesMenuTest, LeavingDiscardsTheDataAndErasesTheBox) {
  WriteDataFile("DATA.001", Records(3, 0.05));
  for (Item leave : {Previous, Item{}}) {  // the last item, and ESC
    World w;
    Recorder r;
    Choose(w, Load);
    w.host.Press(kEnter);
    if (leave == Previous) {
      Choose(w, Previous);
    } else {
      w.host.Press(kEsc);
    }
    DrawBackgroundScreen(w.ctx);
    SetColors(w.ctx, 14, 2);
    FilesMenu(w.ctx, r.Screens());
    for (int row = 20; row <= 23; ++row) EXPECT_EQ(w.Row(row, 58, 76), std::string(19, '\xB1')) << row;
    EXPECT_EQ(w.ctx.screen.CurrentColors, (ColorPair{14, 2}));

    // Opened again: no current file, nothing in memory.
    Choose(w, Graph);
    RunUntilTheKeysRunOut(w, r);
    EXPECT_FALSE(CurrentFileBoxShown(w));
    EXPECT_EQ(Highlighted(w), Load);
    EXPECT_TRUE(r.Shows.empty());
  }
}

}  // namespace
}  // namespace vtx
