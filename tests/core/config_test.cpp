#include "core/config.h"
#include "app/config_menu.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>

#include <set>

#include "core/error_handler.h"
#include "tests/support/config_bytes.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"
#include "platform/files/file_primitives.h"

namespace vtx {
namespace {

using test::ReadFileBytes;
using test::ScenarioTest;
using test::World;
using test::WriteFileBytes;

std::string ConfigBytes(std::int16_t format, std::uint16_t signature, std::int16_t type, char port, const char* printer,
                        std::int16_t doubleCheck, char reservedFill = 'r') {
  std::string b(46, reservedFill);
  auto word = [&](int at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  word(0, static_cast<std::uint16_t>(format));
  word(2, signature);
  word(39, static_cast<std::uint16_t>(type));
  b[41] = port;
  b[42] = printer[0];
  b[43] = printer[1];
  word(44, static_cast<std::uint16_t>(doubleCheck));
  return b;
}

class Config : public ScenarioTest {};

TEST_F(Config, LoadsAValidFileWholeWithItsReservedBytes) {
  WriteFileBytes("CONFIG.DAT", ConfigBytes(1, 0x55AA, 548, '1', "HP", -1, 'Q'));
  World w;
  LoadConfig(w.ctx);
  EXPECT_EQ(w.ctx.config.InstrumentTypeNumber(), 548);
  EXPECT_EQ(w.ctx.config.PortDigit, '1');
  EXPECT_EQ(test::PrinterCodeOf(w.ctx.config), "HP");
  EXPECT_EQ(w.ctx.config.DoubleCheck, -1);
  EXPECT_EQ(w.ctx.config.Reserved[0], 'Q');
  EXPECT_EQ(w.ctx.config.Reserved[34], 'Q');
}

TEST_F(Config, IgnoresFilesThatAreNotOurs) {
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  const Case cases[] = {
      {"signature bytes swapped", ConfigBytes(1, 0xAA55, 548, '1', "HP", -1)},
      {"format number 2", ConfigBytes(2, 0x55AA, 548, '1', "HP", -1)},
      {"empty file", ""},
      {"three bytes", "\x01\x00\xAA"},
      {"a valid start but short", ConfigBytes(1, 0x55AA, 548, '1', "HP", -1).substr(0, 40)},
  };
  for (const Case& c : cases) {
    WriteFileBytes("CONFIG.DAT", c.Bytes);
    World w;
    LoadConfig(w.ctx);
    EXPECT_EQ(w.ctx.config.InstrumentTypeNumber(), 726) << c.Name;
    EXPECT_EQ(w.ctx.config.PortDigit, '2') << c.Name;
    EXPECT_EQ(test::PrinterCodeOf(w.ctx.config), "EP") << c.Name;
    EXPECT_EQ(ReadFileBytes("CONFIG.DAT"), c.Bytes) << c.Name << ": the file is not touched";
  }
}

TEST_F(Config, ADirectoryOrAHiddenFileIsNoConfiguration) {
  mkdir("CONFIG.DAT", 0755);
  World w;
  EXPECT_FALSE(FileExists(w.files, "CONFIG.DAT"));
  LoadConfig(w.ctx);
  EXPECT_EQ(w.ctx.config.InstrumentTypeNumber(), 726);
  WriteFileBytes(".HIDDEN", "x");
  EXPECT_FALSE(FileExists(w.files, ".HIDDEN"));
  WriteFileBytes("DATA.001", "x");
  EXPECT_TRUE(FileExists(w.files, "DATA.001"));
}

TEST_F(Config, MenuTogglesEverySettingAndSavesTheExactLayout) {
  World w;
  LoadConfig(w.ctx);
  const Key down = Key::Extended(scan::Down);
  // Instrument type, then down to the port, printer twice, double check, then ESC.
  w.host.PressEnter();
  w.host.Press(down);
  w.host.PressEnter();
  w.host.Press(down);
  w.host.PressEnter();
  w.host.PressEnter();
  w.host.Press(down);
  w.host.PressEnter();
  w.host.PressEsc();
  ConfigMenu(w.ctx);
  std::string bytes = ReadFileBytes("CONFIG.DAT");
  ASSERT_EQ(bytes.size(), 46u);
  std::string expected = ConfigBytes(1, 0x55AA, 548, '1', "IB", -1, '\0');
  EXPECT_EQ(bytes, expected);
  EXPECT_NE(w.Row(25).find("Saving Configuration Data"), std::string::npos);
}

TEST_F(Config, MenuShowsTheItemsAndKeepsTheHighlightOnTheChangedItem) {
  WriteFileBytes("CONFIG.DAT", ConfigBytes(1, 0x55AA, 726, '2', "XX", 0));
  World w;
  LoadConfig(w.ctx);
  w.host.Press(Key::Extended(scan::Down));
  w.host.Press(Key::Extended(scan::Down));
  w.host.PressEnter();  // printer XX becomes EP; the menu comes back on item 3
  EXPECT_THROW(ConfigMenu(w.ctx), test::ScriptEnded);
  EXPECT_EQ(w.Row(10, 23, 57), "\xC9[Configuration Menu]" + std::string(13, '\xCD') + "\xBB");
  EXPECT_EQ(w.Row(11, 25, 44), "Instrument Type: 726");
  EXPECT_EQ(w.Row(11, 25, 46), "Instrument Type: 726-X");
  EXPECT_EQ(w.Row(12, 25, 45), "Serial Port #:   COM2");
  EXPECT_EQ(w.Row(13, 25, 46), "Printer Type:    Epson");
  EXPECT_EQ(w.Row(14, 25, 55), "Double Check High Readings: NO ");
  EXPECT_EQ(w.Attr(13, 25), MakeAttribute(0, 7));
}

TEST_F(Config, UnknownPrinterShowsNoNameAndUnchangedMenuWritesNothing) {
  WriteFileBytes("CONFIG.DAT", ConfigBytes(1, 0x55AA, 726, '2', "XX", 0));
  World w;
  LoadConfig(w.ctx);
  EXPECT_THROW({ ConfigMenu(w.ctx); }, test::ScriptEnded);
  EXPECT_EQ(w.Row(13, 25, 47), "Printer Type:          ");
  World w2;
  LoadConfig(w2.ctx);
  w2.host.PressEnter();
  w2.host.PressEnter();  // 726 -> 548 -> 726: changed back, still saved
  w2.host.PressEsc();
  ConfigMenu(w2.ctx);
  EXPECT_EQ(ReadFileBytes("CONFIG.DAT"), ConfigBytes(1, 0x55AA, 726, '2', "XX", 0));
  EXPECT_NE(w2.Row(25).find("Saving Configuration Data"), std::string::npos);
}

TEST_F(Config, SaveKeepsBytesPastTheRecordAndLeavesNoTemporaryFile) {
  std::string tail = "TAIL-BYTES";
  WriteFileBytes("CONFIG.DAT", ConfigBytes(1, 0x55AA, 726, '2', "EP", 0) + tail);
  World w;
  LoadConfig(w.ctx);
  w.ctx.config.Instrument = InstrumentModel::Ppm548;
  SaveConfig(w.ctx);
  EXPECT_EQ(ReadFileBytes("CONFIG.DAT"), ConfigBytes(1, 0x55AA, 548, '2', "EP", 0) + tail);
  DIR* d = opendir(".");
  int entries = 0;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++entries;
  closedir(d);
  EXPECT_EQ(entries, 1);
}

std::set<std::string> DirectoryNames();

// The configuration is one file whatever the case of its name, as in a DOS
// folder: CONFIG.DAT itself, else the first name in name order that matches
// it without regard to case. The file loaded is the file a save replaces
// (with its bytes past the record); a folder without one gets CONFIG.DAT.
struct ConfigNameCase {
  const char* Name;
  std::vector<std::string> Files;  // the one read holds type 548 and printer HP, the others 726 and EP
  int Read;                        // the index of the file loaded and replaced; -1: none
  bool DirectoryNamedConfigDat = false;
};
void PrintTo(const ConfigNameCase& c, std::ostream* os) { *os << c.Name; }
class ConfigNames : public ScenarioTest, public ::testing::WithParamInterface<ConfigNameCase> {};

TEST_P(ConfigNames, LoadAndReplaceTheFileFound) {
  const ConfigNameCase& c = GetParam();
  const std::string other = ConfigBytes(1, 0x55AA, 726, '2', "EP", 0) + "OTHER";
  const std::string read = ConfigBytes(1, 0x55AA, 548, '1', "HP", 0) + "TAIL";
  std::set<std::string> names(c.Files.begin(), c.Files.end());
  for (std::size_t i = 0; i < c.Files.size(); ++i)
    WriteFileBytes(c.Files[i], static_cast<int>(i) == c.Read ? read : other);
  if (c.DirectoryNamedConfigDat) {
    ASSERT_EQ(mkdir("CONFIG.DAT", 0755), 0);
  }
  if (c.DirectoryNamedConfigDat || c.Read < 0) names.insert("CONFIG.DAT");
  const std::string saved = c.Read < 0 ? "CONFIG.DAT" : c.Files[static_cast<std::size_t>(c.Read)];

  World w;
  LoadConfig(w.ctx);
  EXPECT_EQ(w.ctx.config.InstrumentTypeNumber(), c.Read < 0 ? 726 : 548);
  EXPECT_EQ(test::PrinterCodeOf(w.ctx.config), c.Read < 0 ? "EP" : "HP");
  w.ctx.config.Printer = PrinterKind::Ibm;
  SaveConfig(w.ctx);
  EXPECT_EQ(DirectoryNames(), names);
  EXPECT_EQ(ReadFileBytes(saved).substr(42, 2), "IB");
  EXPECT_EQ(ReadFileBytes(saved).substr(kConfigSize), c.Read < 0 ? "" : "TAIL");
  for (const std::string& name : c.Files)
    if (name != saved) {
      EXPECT_EQ(ReadFileBytes(name), other) << name;
    }
}

const ConfigNameCase kConfigNameCases[] = {
    {"OnlyALowerCaseFile", {"config.dat"}, 0},
    {"TheExactNameBeforeALowerCaseOne", {"config.dat", "CONFIG.DAT"}, 1},
    {"TheFirstInNameOrderWithoutTheExactName", {"config.dat", "Config.Dat"}, 1},
    {"ADirectoryOfTheExactNameIsPassedOver", {"config.dat"}, 0, true},
    {"NoneGetsCONFIGDAT", {"CONFIG.DA", "XCONFIG.DAT"}, -1},
};
INSTANTIATE_TEST_SUITE_P(Cases, ConfigNames, ::testing::ValuesIn(kConfigNameCases),
                         [](const auto& info) { return std::string(info.param.Name); });

std::set<std::string> DirectoryNames() {
  std::set<std::string> names;
  DIR* d = opendir(".");
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
  closedir(d);
  return names;
}

// A directory or a FIFO named CONFIG.DAT: saving ends with the handler's
// message for a path that is not a file, nothing blocks, the name is left
// as it was, and only the program's own error leaves the save.
TEST_F(Config, SaveOverSomethingThatIsNotAFileEndsWithPathFileAccessError) {
  struct Case {
    const char* Name;
    int (*Make)(const char*);
  };
  const Case cases[] = {
      {"directory", [](const char* n) { return mkdir(n, 0755); }},
      {"FIFO", [](const char* n) { return mkfifo(n, 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(c.Make("CONFIG.DAT"), 0);
    World w;
    LoadConfig(w.ctx);
    w.ctx.config.Instrument = InstrumentModel::Ppm548;
    try {
      SaveConfig(w.ctx);
      ADD_FAILURE() << "the save went through";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.Number, ErrorNumber(75));
      EXPECT_STREQ(e.what(), "Path/File Access Error, Fatal Error, Program Aborting");
    }
    EXPECT_NE(w.Row(1).find("Path/File Access Error, Fatal Error, Program Aborting"), std::string::npos);
    EXPECT_EQ(DirectoryNames(), std::set<std::string>{"CONFIG.DAT"});
    struct stat st {};
    ASSERT_EQ(stat("CONFIG.DAT", &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
    std::filesystem::remove("CONFIG.DAT");
  }
}

// Every step of a save failing with ENOSPC, EIO, EACCES and EROFS, and the
// write cut short on a disk that fills up: the handler's message for that
// error, the old file whole (or, once the rename is made, the new one), no
// temporary file left; a full disk and an I/O error end the program, a
// write-protected disk is tried again after a key.
class SaveConfigDiskFault : public ScenarioTest, public ::testing::WithParamInterface<test::DiskFault> {};

TEST_P(SaveConfigDiskFault, GivesTheHandlersMessageAndKeepsTheFileWhole) {
  const test::DiskFault& fault = GetParam();
  const std::string old = ConfigBytes(1, 0x55AA, 726, '2', "EP", 0) + "TAIL";
  const std::string saved = ConfigBytes(1, 0x55AA, 548, '2', "EP", 0) + "TAIL";
  WriteFileBytes("CONFIG.DAT", old);
  World w;
  LoadConfig(w.ctx);
  w.ctx.config.Instrument = InstrumentModel::Ppm548;
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(w.Row(1)); });
  w.host.PressEnter(1);  // what a retry waits for
  w.files.SetSyncs(true);
  w.files.Arm(fault);

  struct Expected {
    int Number;
    const char* Message;
    bool Ends;
  };
  const Expected expected =
      test::IsDiskFull(fault) ? Expected{61, "Disk Full, Fatal Error, Program Aborting", true}
      : fault.Errno == EIO    ? Expected{57, "Device I/O Error, Fatal Error, Program Aborting", true}
                              : Expected{70, "Permission Denied, Please Remove Write Protect Tab From The Disk", false};
  if (expected.Ends) {
    try {
      SaveConfig(w.ctx);
      ADD_FAILURE() << "the program went on";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.Number, ErrorNumber(expected.Number));
    }
    EXPECT_NE(w.Row(1).find(expected.Message), std::string::npos) << w.Row(1);
  } else {
    SaveConfig(w.ctx);
    EXPECT_FALSE(w.host.KeysLeft()) << "the retry waited for a key";
    bool shown = false;
    for (const std::string& row : alerts) shown = shown || row.find(expected.Message) != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_NE(w.Row(1).find("Vantor Communications Interface Program"), std::string::npos);
  }
  EXPECT_TRUE(w.files.FaultStruck());
  // Once the rename is made, the new file stands whole; before, the old one.
  const bool renamed = fault.Call == FileCall::OpenDirectory || fault.Call == FileCall::SyncDirectory;
  EXPECT_EQ(ReadFileBytes("CONFIG.DAT"), expected.Ends && !renamed ? old : saved);
  EXPECT_EQ(DirectoryNames(), std::set<std::string>{"CONFIG.DAT"});
}

// Reading the old file (for its bytes past the record), then replacing it.
INSTANTIATE_TEST_SUITE_P(EachStep, SaveConfigDiskFault,
                         ::testing::ValuesIn(test::EachStepWithEachErrno({{FileCall::Open, 1},
                                                                          {FileCall::Read, 1},
                                                                          {FileCall::Create, 1},
                                                                          {FileCall::Write, 1},
                                                                          {FileCall::ChangeMode, 1},
                                                                          {FileCall::Sync, 1},
                                                                          {FileCall::Close, 2},
                                                                          {FileCall::Rename, 1},
                                                                          {FileCall::OpenDirectory, 1},
                                                                          {FileCall::SyncDirectory, 1}})),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

// Reading CONFIG.DAT at start-up failing at each step with ENOSPC, EIO,
// EACCES and EROFS. The calls: the existence test lists the folder and
// looks at the entry (list 1, stat 1); the read opens, checks, reads and
// closes (open 1, stat 2, read 1, close 1). A file that cannot be found or
// read leaves the defaults, silently; a close failing after the read loses
// nothing. The file is never touched.
class LoadConfigDiskFault : public ScenarioTest, public ::testing::WithParamInterface<test::DiskFault> {};

TEST_P(LoadConfigDiskFault, KeepsTheDefaultsSilentlyOrTheRecordRead) {
  const test::DiskFault& fault = GetParam();
  const std::string file = ConfigBytes(1, 0x55AA, 548, '1', "HP", -1);
  WriteFileBytes("CONFIG.DAT", file);
  World w;
  DrawBackgroundScreen(w.ctx);
  const std::string title = w.Row(1);
  w.files.Arm(fault);
  LoadConfig(w.ctx);
  EXPECT_TRUE(w.files.FaultStruck());
  const ConfigRecord expected = fault.Call == FileCall::Close ? ConfigRecord::FromBytes([&] {
    std::array<std::uint8_t, kConfigSize> bytes{};
    std::copy(file.begin(), file.end(), bytes.begin());
    return bytes;
  }())
                                                              : ConfigRecord{};
  EXPECT_EQ(w.ctx.config.ToBytes(), expected.ToBytes());
  EXPECT_EQ(w.Row(1), title);  // nothing was said
  EXPECT_TRUE(w.host.Tones().empty());
  EXPECT_EQ(ReadFileBytes("CONFIG.DAT"), file);
}

INSTANTIATE_TEST_SUITE_P(EachStep, LoadConfigDiskFault,
                         ::testing::ValuesIn(test::EachStepWithEachErrno({{FileCall::List, 1},
                                                                          {FileCall::Stat, 1},
                                                                          {FileCall::Open, 1},
                                                                          {FileCall::Stat, 2},
                                                                          {FileCall::Read, 1},
                                                                          {FileCall::Close, 1}})),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

}  // namespace
}  // namespace vtx
