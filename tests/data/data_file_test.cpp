#include "data/data_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "core/context.h"
#include "ui/background_screen.h"
#include "tests/support/world.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"

namespace vtx {
namespace {

using test::ReadFileBytes;
using test::ScenarioTest;
using test::World;
using test::WriteFileBytes;

class DataFile : public ScenarioTest {};

bool Shows(const std::string& row, const std::string& text) { return row.find(text) != std::string::npos; }

std::string Trimmed(std::string text) {
  TrimText(text);
  return text;
}

DataRecord Record(double reading, int month, int day, int year, int hour, int minute, int second) {
  return RecordOf(Level(reading), {month, day, year}, {hour, minute, second});
}

// The names in the current directory, dot-files (a save's temporary) too.
std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a forked child (for steps that change the process's user or
// limits) and returns the text it produced.
std::string RunInChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    try {
      out = body();
    } catch (const std::exception& e) {
      out = std::string("exception: ") + e.what();
    }
    const char* p = out.data();
    std::size_t left = out.size();
    while (left > 0) {
      ssize_t n = ::write(fds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

// Saves the set and reports row 1 while the alert of a failed save stands
// (the save is stopped in its two-second pause), and rows 1 and 25 after a
// second save that runs to its end.
std::string SaveAndReportRows(const DataSet& set, int count) {
  std::string report;
  {
    World w;
    DrawBackgroundScreen(w.ctx);
    w.host.LimitTimeTo(1);
    try {
      SaveDataFile(w.ctx, "DATA.001", count, set);
      report += "no pause|";
    } catch (const test::TimeLimitReached&) {
      report += Trimmed(w.Row(1)) + "|";
    }
  }
  World w;
  DrawBackgroundScreen(w.ctx);
  SaveDataFile(w.ctx, "DATA.001", count, set);
  return report + Trimmed(w.Row(1)) + "|" + Trimmed(w.Row(25));
}

DataSet TwoReadings() {
  DataSet set(SampleRunCapacity);
  set.Records[1] = Record(0.062, 3, 2, 2026, 9, 58, 4);
  set.Records[2] = Record(33.0, 3, 2, 2026, 9, 59, 4);
  set.Count = 2;
  return set;
}

// TwoReadings() as the file holds it, worked out by hand from the record
// layout (value, date, time; 16-bit little-endian words):
//   .062 -> 62 = 0x003E; 33.000 -> 33000 = 0x80E8
//   03/02/2026 -> (126 << 9) | (2 << 5) | 1 = 0xFC41
//   09:58:04 -> (9 << 11) | (58 << 5) | 2 = 0x4F42; 09:59:04 -> 0x4F62
const std::string kRecord1("\x3E\x00\x41\xFC\x42\x4F", 6);
const std::string kRecord2("\xE8\x80\x41\xFC\x62\x4F", 6);
const std::string kTwoReadingsFile = kRecord1 + kRecord2;

TEST_F(DataFile, AnEmptySetIsNeverWritten) {
  World w;
  w.host.LimitTimeTo(1);
  DataSet set(SampleRunCapacity);
  EXPECT_THROW(SaveDataFile(w.ctx, "DATA.001", 0, set), test::TimeLimitReached);
  EXPECT_TRUE(Shows(w.Row(25), "No Data in Memory"));
  EXPECT_FALSE(w.host.Tones().empty());  // the error beep
  World w2;
  SaveDataFile(w2.ctx, "DATA.001", 0, set);
  EXPECT_GE(w2.host.Elapsed(), 2);  // the pause, with no key to end it
  EXPECT_EQ(w2.Row(25), std::string(79, ' ') + w2.Row(25, 80, 80));
  EXPECT_TRUE(DirectoryNames().empty());
}

TEST_F(DataFile, SavesSixByteLittleEndianRecordsAndNothingElse) {
  World w;
  DataSet set = TwoReadings();
  set.Records[0] = Record(1, 1, 1, 2001, 1, 1, 1);  // slot 0 is not part of the set
  set.Records[3] = Record(2, 1, 1, 2001, 1, 1, 1);  // past count
  SaveDataFile(w.ctx, "DATA.001", 2, set);
  EXPECT_EQ(ReadFileBytes("DATA.001"), kTwoReadingsFile);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"DATA.001"});  // no temporary left behind
}

TEST_F(DataFile, ReplacesAnExistingFileWhole) {
  WriteFileBytes("DATA.001", std::string(600, '\x55'));
  ::chmod("DATA.001", 0640);
  World w;
  DataSet set = TwoReadings();
  SaveDataFile(w.ctx, "DATA.001", 1, set);
  EXPECT_EQ(ReadFileBytes("DATA.001"), kRecord1);
  struct stat st {};
  ASSERT_EQ(::stat("DATA.001", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the file keeps its permissions
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"DATA.001"});
}

TEST_F(DataFile, CheckFileNameMessages) {
  std::filesystem::create_directory("DATA.001");
  std::filesystem::create_directory("sub");
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"DATA.001", "Path/File Access Error"},
      {"nodir/DATA.001", "Path Not Found"},
      {"sub/nodir/DATA.001", "Path Not Found"},
      {"", "Bad File Name"},
  };
  for (const auto& c : cases) {
    World w;
    DrawBackgroundScreen(w.ctx);
    // Stopped at the key wait that follows the four-second pause.
    EXPECT_THROW(CheckFileName(w.ctx, c.name), test::ScriptEnded) << c.name;
    EXPECT_TRUE(Shows(w.Row(1), c.message)) << c.name << ": " << w.Row(1);
    EXPECT_TRUE(Shows(w.Row(25), "Press Any Key To Continue")) << c.name;
    EXPECT_GE(w.host.Elapsed(), 4) << c.name;
    EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Correct);
    World w2;
    DrawBackgroundScreen(w2.ctx);
    w2.host.Type("x", 5);
    EXPECT_FALSE(CheckFileName(w2.ctx, c.name)) << c.name;
    EXPECT_TRUE(Shows(w2.Row(1), "Vantor Communications Interface Program")) << c.name;
  }
  for (const char* usable : {"MISSING.001", "sub/MISSING.001"}) {
    World w;
    EXPECT_TRUE(CheckFileName(w.ctx, usable)) << usable;
    EXPECT_TRUE(w.host.Tones().empty()) << usable;
  }
  // A failed test writes nothing.
  World w;
  w.host.Type("x", 5);
  DataSet set = TwoReadings();
  SaveDataFile(w.ctx, "nodir/DATA.001", 2, set);
  EXPECT_FALSE(std::filesystem::exists("nodir"));
}

TEST_F(DataFile, TooLittleFreeSpaceAsksForAnotherDisk) {
  DataSet set = TwoReadings();  // 12 bytes
  struct Case {
    std::int64_t free;
    bool alert;
  } cases[] = {{12, false}, {11, true}, {0, true}, {-1, true}};
  for (const auto& c : cases) {
    World w;
    DrawBackgroundScreen(w.ctx);
    w.files.SetFreeSpace([&] { return c.free; });
    if (c.alert) {
      EXPECT_THROW(SaveDataFile(w.ctx, "DATA.001", 2, set), test::ScriptEnded) << c.free;
      EXPECT_TRUE(Shows(w.Row(1), "Disk Space Full: Insert Formatted Disk, \x11\xC4\xD9 to Continue; Other to Quit"))
          << c.free;
      EXPECT_FALSE(std::filesystem::exists("DATA.001"));
    } else {
      SaveDataFile(w.ctx, "DATA.001", 2, set);
      EXPECT_EQ(ReadFileBytes("DATA.001"), kTwoReadingsFile) << c.free;
      std::filesystem::remove("DATA.001");
    }
  }
}

TEST_F(DataFile, EnterAtDiskSpaceFullChecksAgainAnyOtherKeyAbandons) {
  DataSet set = TwoReadings();
  const std::string old = kRecord1;
  struct Case {
    Key key;
    bool saved;
  } cases[] = {
      {Key::Ascii(ascii::Enter), true},
      {Key::Ascii(ascii::Esc), false},
      {Key::Ascii('y'), false},
      {Key::Extended(scan::Down), false},
  };
  for (const auto& c : cases) {
    WriteFileBytes("DATA.001", old);
    World w;
    DrawBackgroundScreen(w.ctx);
    int queries = 0;
    // The first query finds the disk full; the one after ENTER finds room.
    w.files.SetFreeSpace([&] { return ++queries == 1 ? std::int64_t{5} : std::int64_t{100000}; });
    w.host.Press(c.key, 3);
    SaveDataFile(w.ctx, "DATA.001", 2, set);
    EXPECT_EQ(queries, c.saved ? 2 : 1);
    EXPECT_EQ(ReadFileBytes("DATA.001"), c.saved ? kTwoReadingsFile : old);
    EXPECT_TRUE(Shows(w.Row(1), "Vantor Communications Interface Program"));  // alert taken down
    EXPECT_FALSE(Shows(w.Row(25), "Saving")) << "abandoned silently";
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"DATA.001"});
  }
}

// Creation fails where the directory cannot be written and where the file
// itself is write-protected; the old file stays as it was either way. As
// root, the child gives up its rights first, so the protection holds.
TEST_F(DataFile, CreationFailureShowsItsAlertAndKeepsTheOldFile) {
  DataSet set = TwoReadings();
  const std::string old = EncodeRecords(set, 1);
  struct Case {
    const char* what;
    mode_t dirMode;
    mode_t fileMode;
  } cases[] = {
      {"directory not writable", 0555, 0644},
      {"file write-protected", 0755, 0444},
  };
  for (const auto& c : cases) {
    WriteFileBytes("DATA.001", old);
    std::string report = RunInChild([&] {
      if (::geteuid() == 0) {
        if (::chown(".", 65534, 65534) != 0 || ::chown("DATA.001", 65534, 65534) != 0 || ::setgid(65534) != 0 ||
            ::setuid(65534) != 0)
          return std::string("could not drop root");
      }
      ::chmod("DATA.001", c.fileMode);
      ::chmod(".", c.dirMode);
      std::string rows = SaveAndReportRows(set, 2);
      ::chmod(".", 0755);
      ::chmod("DATA.001", 0644);
      return rows;
    });
    // The alert, then the title back and the message line cleared.
    EXPECT_EQ(report, "Error Creating File: DATA.001|Vantor Communications Interface Program|") << c.what;
    EXPECT_EQ(ReadFileBytes("DATA.001"), old) << c.what;
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"DATA.001"}) << c.what;
  }
}

// A write that stops short (the disk fills up; here a file-size limit stands
// in for it) leaves the old file whole and no temporary behind.
TEST_F(DataFile, ShortWriteShowsItsAlertAndKeepsTheOldFile) {
  DataSet set = TwoReadings();
  const std::string old = EncodeRecords(set, 1);
  WriteFileBytes("DATA.001", old);
  std::string report = RunInChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      8, 8
    };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    return SaveAndReportRows(set, 2);
  });
  EXPECT_EQ(report, "Error Writing File: DATA.001|Vantor Communications Interface Program|");
  EXPECT_EQ(ReadFileBytes("DATA.001"), old);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"DATA.001"});
}

// A file of n bytes whose record k (from 1) holds the value k.
std::string NumberedRecords(std::size_t bytes) {
  DataSet set(static_cast<int>(bytes / RecordBytes) + 1);
  for (int k = 1; k <= set.Capacity; ++k)
    set.Records[static_cast<std::size_t>(k)] = {static_cast<std::int16_t>(k), 7, 9};
  std::string out = EncodeRecords(set, set.Capacity);
  out.resize(bytes, '\x01');
  return out;
}

TEST_F(DataFile, LoadTakesWholeRecordsUpTo1500) {
  struct Case {
    std::size_t bytes;
    int count;
  } cases[] = {
      {9006, 1500}, {9000, 1500}, {20, 3}, {5, 0}, {0, 0}, {40000, 1500}, {70000, 1500},
  };
  for (const auto& c : cases) {
    WriteFileBytes("DATA.001", NumberedRecords(c.bytes));
    World w;
    DataSet set(FilesMenuCapacity);
    set.Count = 77;
    set.Records[1] = {-5, -5, -5};
    EXPECT_EQ(LoadDataFile(w.ctx, "DATA.001", set), c.count) << c.bytes;
    EXPECT_EQ(set.Count, c.count) << c.bytes;
    for (int k = 1; k <= c.count; ++k)
      ASSERT_EQ(set.Records[static_cast<std::size_t>(k)], (DataRecord{static_cast<std::int16_t>(k), 7, 9}))
          << c.bytes << " record " << k;
    EXPECT_EQ(w.Row(25), std::string(79, ' ') + w.Row(25, 80, 80)) << "message line cleared";
  }
}

// Two names that differ only in case are two files here: each loads its own
// length and its own records; a name whose file is there only in another
// case loads that file, as a DOS folder would.
TEST_F(DataFile, LoadReadsTheFileItFoundWithItsOwnLength) {
  WriteFileBytes("DATA.015", NumberedRecords(6));
  WriteFileBytes("data.015", NumberedRecords(9000));
  WriteFileBytes("run.001", NumberedRecords(18));
  struct Case {
    const char* name;
    int count;
  } cases[] = {{"data.015", 1500}, {"DATA.015", 1}, {"RUN.001", 3}};
  for (const auto& c : cases) {
    World w;
    DataSet set(FilesMenuCapacity);
    EXPECT_EQ(LoadDataFile(w.ctx, c.name, set), c.count) << c.name;
    EXPECT_EQ(set.Records[static_cast<std::size_t>(c.count)], (DataRecord{static_cast<std::int16_t>(c.count), 7, 9}))
        << c.name;
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"DATA.015", "data.015", "run.001"}));
}

TEST_F(DataFile, ReadingsAndStatusCodesRoundTripThroughAFile) {
  DataSet set(SampleRunCapacity);
  set.Records[1] = Record(33.0, 12, 31, 2026, 23, 59, 58);
  set.Records[2] = Record(64, 1, 1, 2027, 0, 0, 0);  // Data Not Received
  set.Records[3] = Record(65.535, 1, 1, 2027, 0, 1, 0);
  World w;
  SaveDataFile(w.ctx, "RUN.001", 3, set);
  DataSet loaded(FilesMenuCapacity);
  ASSERT_EQ(LoadDataFile(w.ctx, "RUN.001", loaded), 3);
  EXPECT_EQ(loaded.Records[1].Value, static_cast<std::int16_t>(33000 - 65536));
  EXPECT_DOUBLE_EQ(DecodeReading(loaded.Records[1].Value), 33.0);
  EXPECT_DOUBLE_EQ(DecodeReading(loaded.Records[2].Value), 64.0);
  EXPECT_GT(DecodeReading(loaded.Records[2].Value), StatusThreshold);
  EXPECT_DOUBLE_EQ(DecodeReading(loaded.Records[3].Value), 65.535);
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(loaded.Records[static_cast<std::size_t>(k)], set.Records[static_cast<std::size_t>(k)]);
}

TEST_F(DataFile, AFailedLoadLeavesTheSetAsItWas) {
  std::filesystem::create_directory("DATA.001");
  World w;
  w.host.Type("x", 5);
  DataSet set(FilesMenuCapacity);
  set.Count = 4;
  EXPECT_EQ(LoadDataFile(w.ctx, "DATA.001", set), 4);
  EXPECT_EQ(set.Count, 4);
  World w2;
  EXPECT_EQ(LoadDataFile(w2.ctx, "MISSING.001", set), 0);  // a missing file loads as an empty set
}

// What a disk fault in a save or a load is to give.
struct FaultOutcome {
  std::string Alert;  // the alert shown, "" for none
  bool NewFile;       // the file holds the new records afterwards (else the old ones)
};

// Every step of a save failing with ENOSPC, EIO, EACCES and EROFS, and the
// write cut short on a disk that fills up: the alert the save gives for its
// step, the old file whole (the new one once the rename is made), no
// temporary file left, and the program goes on. Where the removal of the
// temporary fails as well, the temporary stays until the next save of the
// name, which removes it.
class SaveDataFileDiskFault : public ScenarioTest, public ::testing::WithParamInterface<test::DiskFault> {};

FaultOutcome SaveOutcome(const test::DiskFault& f) {
  switch (f.Call) {
    case FileCall::Open:  // the file-name test: only its own numbers stop the save
      if (f.Errno == EIO) return {"Drive I/O Error", false};
      if (test::IsWriteProtected(f)) return {"Permission Denied", false};
      return {"", true};       // Disk Full is none of them
    case FileCall::FreeSpace:  // a failed query is no free space; ENTER asks again
      return {"Disk Space Full: Insert Formatted Disk, \x11\xC4\xD9 to Continue; Other to Quit", true};
    case FileCall::List:  // the search for leftovers of earlier saves: best effort
      return {"", true};
    case FileCall::Access:  // only a file we may not write is refused
      if (f.Errno == EACCES) return {"Error Creating File: DATA.001", false};
      return {"", true};
    case FileCall::Create: return {"Error Creating File: DATA.001", false};
    case FileCall::OpenDirectory:
    case FileCall::SyncDirectory: return {"Error Writing File: DATA.001", true};
    default: return {"Error Writing File: DATA.001", false};
  }
}

// The steps of a save over DATA.001 (the file-name test opens and closes
// it first): the stat of the old file, the check that it may be written,
// the search for leftovers, then the temporary's create, write, mode,
// sync, close and rename, and the folder's open and sync.
std::vector<test::DiskFault> SaveFaults() {
  std::vector<test::DiskFault> faults = test::EachStepWithEachErrno({{FileCall::Open, 1},
                                                                     {FileCall::FreeSpace, 1},
                                                                     {FileCall::Access, 1},
                                                                     {FileCall::List, 1},
                                                                     {FileCall::Create, 1},
                                                                     {FileCall::Write, 1},
                                                                     {FileCall::ChangeMode, 1},
                                                                     {FileCall::Sync, 1},
                                                                     {FileCall::Close, 2},
                                                                     {FileCall::Rename, 1},
                                                                     {FileCall::OpenDirectory, 1},
                                                                     {FileCall::SyncDirectory, 1}});
  // A temporary that was written and then could not be removed either.
  const auto cleanUp = test::EachThenFailing(test::EachStepWithEachErrno({{FileCall::Write, 1},
                                                                          {FileCall::ChangeMode, 1},
                                                                          {FileCall::Sync, 1},
                                                                          {FileCall::Close, 2},
                                                                          {FileCall::Rename, 1}}),
                                             {FileCall::Unlink, EIO});
  faults.insert(faults.end(), cleanUp.begin(), cleanUp.end());
  return faults;
}

TEST_P(SaveDataFileDiskFault, GivesItsAlertKeepsTheFileWholeAndGoesOn) {
  const test::DiskFault& fault = GetParam();
  const DataSet set = TwoReadings();
  const std::string old = EncodeRecords(set, 1), saved = EncodeRecords(set, 2);
  WriteFileBytes("DATA.001", old);
  World w;
  DrawBackgroundScreen(w.ctx);
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(Trimmed(w.Row(1))); });
  w.host.PressEnter(5);  // taken by the file-name test's key wait or the free-space alert
  w.files.SetSyncs(true);
  w.files.Arm(fault);
  SaveDataFile(w.ctx, "DATA.001", 2, set);

  const FaultOutcome expected = SaveOutcome(fault);
  EXPECT_TRUE(w.files.FaultStruck());
  alerts.erase("Vantor Communications Interface Program");
  EXPECT_EQ(alerts, expected.Alert.empty() ? std::set<std::string>{} : std::set<std::string>{expected.Alert});
  EXPECT_EQ(ReadFileBytes("DATA.001"), expected.NewFile ? saved : old);
  const bool temporaryStays = fault.Then && fault.Then->Call == FileCall::Unlink;
  EXPECT_EQ(DirectoryNames().size(), temporaryStays ? 2u : 1u) << ::testing::PrintToString(DirectoryNames());
  // The program goes on: title back, message line clear.
  EXPECT_TRUE(Shows(w.Row(1), "Vantor Communications Interface Program"));
  EXPECT_FALSE(Shows(w.Row(25), "Saving"));
  // And the next save, with the disk well again, puts the new file in place
  // and leaves nothing beside it.
  w.files.ClearFaults();
  SaveDataFile(w.ctx, "DATA.001", 2, set);
  EXPECT_EQ(ReadFileBytes("DATA.001"), saved);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"DATA.001"});
}

INSTANTIATE_TEST_SUITE_P(EachStep, SaveDataFileDiskFault, ::testing::ValuesIn(SaveFaults()),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

// Every step of a load failing in turn: the file-name test's message where
// its open fails with one of its numbers, an empty set where the file cannot
// be found, opened or read, the whole set where only the close fails; the
// file is never touched.
class LoadDataFileDiskFault : public ScenarioTest, public ::testing::WithParamInterface<test::DiskFault> {};

TEST_P(LoadDataFileDiskFault, GivesItsMessageOrAnEmptySetAndTouchesNothing) {
  const test::DiskFault& fault = GetParam();
  const std::string bytes = EncodeRecords(TwoReadings(), 2);
  WriteFileBytes("DATA.001", bytes);
  World w;
  DrawBackgroundScreen(w.ctx);
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(Trimmed(w.Row(1))); });
  w.host.PressEnter(5);  // for the file-name test's key wait
  w.files.FailNth(fault.Call, fault.Nth, fault.Errno);
  DataSet set(FilesMenuCapacity);
  set.Count = 7;  // what a refused name leaves as it was

  std::string alert;
  int count = 0;
  // The calls of a load: the file-name test opens, checks and closes the
  // name (open 1, stat 1, close 1); the search lists and looks at the entry
  // (list 1, stat 2); the load opens, checks, reads and closes (open 2,
  // stat 3, read 1, close 2).
  switch (fault.Call) {
    case FileCall::Open:
      if (fault.Nth == 1 && fault.Errno == EIO) alert = "Drive I/O Error", count = 7;
      else if (fault.Nth == 1 && test::IsWriteProtected(fault)) alert = "Permission Denied", count = 7;
      else count = fault.Nth == 1 ? 2 : 0;  // Disk Full is not the file-name test's
      break;
    case FileCall::Close: count = 2; break;  // the records were in memory already
    default: count = 0; break;
  }
  EXPECT_EQ(LoadDataFile(w.ctx, "DATA.001", set), count);
  EXPECT_EQ(set.Count, count);
  EXPECT_TRUE(w.files.FaultStruck());
  alerts.erase("Vantor Communications Interface Program");
  EXPECT_EQ(alerts, alert.empty() ? std::set<std::string>{} : std::set<std::string>{alert});
  EXPECT_TRUE(Shows(w.Row(1), "Vantor Communications Interface Program"));
  EXPECT_FALSE(Shows(w.Row(25), "Loading"));
  EXPECT_EQ(ReadFileBytes("DATA.001"), bytes);
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"DATA.001"});
}

INSTANTIATE_TEST_SUITE_P(EachStep, LoadDataFileDiskFault,
                         ::testing::ValuesIn(test::EachStepWithEachErrno({{FileCall::Open, 1},
                                                                          {FileCall::List, 1},
                                                                          {FileCall::Stat, 2},
                                                                          {FileCall::Open, 2},
                                                                          {FileCall::Stat, 3},
                                                                          {FileCall::Read, 1},
                                                                          {FileCall::Close, 2}})),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

}  // namespace
}  // namespace vtx
