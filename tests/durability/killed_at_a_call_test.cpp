// Crash tests of the three writers that people rely on, on the real disk
// with real syncs: a sampling run with its alarm log, a logger download of
// several data sets with its alarm log, and a series of configuration
// saves. Each round runs the operation in a child process that kills itself
// with SIGKILL just before a file call drawn at random from all the calls a
// whole operation makes, so the kills land before and after every step of
// every save and append. After each kill: every data file loads, holds whole
// records, is never shorter than its last reported save and is a beginning
// of what the whole operation writes (whose records are in time order); CONFIG.DAT is the old record or the
// new one; ALARM.LOG holds only whole lines, a beginning of the whole log;
// and the next save of a name whose save was cut off leaves no hidden
// temporary behind. The figures are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/config.h"
#include "core/context.h"
#include "data/data_file.h"
#include "logger/download_logger.h"
#include "operate/auto_sample.h"
#include "tests/durability/kill_harness.h"
#include "tests/support/world.h"
#include "util/date_codec.h"

namespace vtx {
namespace {

using test::ChildEnd;
using test::World;

// A whole operation's files, as the reference round left them.
using FileBytes = std::map<std::string, std::string>;

FileBytes VisibleFiles(const std::string& dir) {
  FileBytes files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name[0] != '.') files[name] = test::ReadFileBytes(dir + "/" + name);
  }
  return files;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

// "SAVED NAME COUNT" after each replace that put a data file in place.
void ReportSaves(World& w, int fd) {
  w.files.OnReplaced([fd](const std::string& name, std::size_t bytes) {
    test::Report(fd, "SAVED " + name + " " + std::to_string(bytes / RecordBytes));
  });
}

// The calls the operation made, for the reference round.
void ReportCalls(World& w, int fd, long before) {
  test::Report(fd, "CALLS " + std::to_string(w.files.TotalCalls() - before));
}

// Runs one operation in a child: killBefore 0 lets it run whole.
using Operation = void (*)(int fd, long killBefore);

// An 80-minute sampling run from 09:57:30 at one reading a minute, hourly
// files (so DATA.001 to DATA.003) and an alarm level of 0.05, which the
// instrument's peaks cross now and then.
void SamplingRun(int fd, long killBefore) {
  World w;
  // The graph is not looked at: building its picture at every wait would
  // cost most of the run.
  w.ctx.pump.SetRenderer({});
  // The adapter as start-up finds it: one whose modes can be set.
  w.ctx.GraphicsAdapter = GraphicsCard::Vga;
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  w.host.SetTime(2026, 3, 2, 9, 57, 30);
  w.host.Type("data");
  w.host.PressEnter();
  for (const char* answer : {"1", "0", "hour", ".05"}) {
    w.host.Type(answer);
    w.host.PressEnter();
  }
  w.files.SetSyncs(true);
  ReportSaves(w, fd);
  w.host.LimitTimeTo(80 * 60);
  const long before = w.files.TotalCalls();
  if (killBefore > 0) w.files.KillBeforeCall(killBefore);
  try {
    AutoSampleRun(w.ctx);
  } catch (const test::TimeLimitReached&) {
  }
  ReportCalls(w, fd, before);
}

// Six data sets of 30 readings, each with a peak over the logger's
// set-point (0.050), so the download writes six files and twelve alarm lines.
std::vector<SimLoggerDataSet> LoggerSets() {
  std::vector<SimLoggerDataSet> sets;
  for (int s = 0; s < 6; ++s) {
    SimLoggerDataSet set;
    for (int k = 0; k < 30; ++k) {
      char field[8], stamp[16];
      const int thousandths = (k >= 10 && k < 13) ? 60 + 10 * s + k : 10 + (k * 7 + s) % 20;
      std::snprintf(field, sizeof field, ".%03d", thousandths);
      std::snprintf(stamp, sizeof stamp, "9607%02d%02d%02d00", 4 + s, 9 + k / 60, k % 60);
      set.push_back({field, stamp});
    }
    sets.push_back(set);
  }
  return sets;
}

void LoggerDownload(int fd, long killBefore) {
  World w;
  w.instrument.LoggerMemory() = LoggerSets();
  w.host.Type("data");
  w.host.PressEnter();
  w.files.SetSyncs(true);
  ReportSaves(w, fd);
  const long before = w.files.TotalCalls();
  if (killBefore > 0) w.files.KillBeforeCall(killBefore);
  try {
    DownloadLogger(w.ctx);
  } catch (const test::ScriptEnded&) {  // at "Press Any Key To Continue"
  }
  ReportCalls(w, fd, before);
}

// The configuration saves: each one changes every setting, as a user
// going through the Configuration menu would.
constexpr int kConfigSaves = 12;
const std::string kConfigTail = "TAIL";  // bytes past the record, kept by every save

ConfigRecord ConfigFor(int save) {
  ConfigRecord r;
  r.Instrument = save % 2 ? InstrumentModel::Ppm548 : InstrumentModel::MgM3_726;
  r.PortDigit = save % 2 ? '1' : '2';
  static constexpr PrinterKind printers[] = {PrinterKind::Epson, PrinterKind::LaserJet, PrinterKind::Ibm};
  r.Printer = printers[save % 3];
  r.DoubleCheck = save % 4 < 2 ? 0 : -1;
  for (std::size_t k = 0; k < r.Reserved.size(); ++k) r.Reserved[k] = static_cast<std::uint8_t>(save + k);
  return r;
}

std::string ConfigFileFor(int save) {
  const auto bytes = ConfigFor(save).ToBytes();
  return std::string(bytes.begin(), bytes.end()) + kConfigTail;
}

void ConfigSaves(int fd, long killBefore) {
  World w;
  LoadConfig(w.ctx);
  w.files.SetSyncs(true);
  const long before = w.files.TotalCalls();
  if (killBefore > 0) w.files.KillBeforeCall(killBefore);
  for (int save = 1; save <= kConfigSaves; ++save) {
    w.ctx.config = ConfigFor(save);
    SaveConfig(w.ctx);
    test::Report(fd, "CONFIG " + std::to_string(save));
  }
  ReportCalls(w, fd, before);
}

// The data files' records, file after file in name order, in strict time
// order: what a round's files are a beginning of is itself in order.
void ExpectInTimeOrder(const FileBytes& files) {
  std::tuple<int, int, int, int, int, int> previous{};
  bool first = true;
  World reader;
  for (const auto& [name, bytes] : files) {
    if (name == "ALARM.LOG" || name == "CONFIG.DAT") continue;
    DataSet set(FilesMenuCapacity);
    const int count = LoadDataFile(reader.ctx, "reference/" + name, set);
    for (int k = 1; k <= count; ++k) {
      const DataRecord& r = set.Records[static_cast<std::size_t>(k)];
      const CalendarDate d = RecordDate(r);
      const ClockTime t = RecordTime(r);
      const std::tuple<int, int, int, int, int, int> stamp{d.Year, d.Month, d.Day, t.Hour, t.Minute, t.Second};
      if (!first) {
        EXPECT_LT(previous, stamp) << name << " record " << k << " is out of time order";
      }
      previous = stamp;
      first = false;
    }
  }
}

// What a killed round is checked against: the reference round's files and
// log, and how many calls the whole operation makes.
struct Reference {
  FileBytes Files;
  std::vector<std::string> LogLines;
  long Calls = 0;
};

long CallsOf(const ChildEnd& end) {
  for (const std::string& line : end.Reports)
    if (StartsWith(line, "CALLS ")) return std::stol(line.substr(6));
  return 0;
}

// The figures of one kind of kill.
struct Figures {
  int Rounds = 0, KilledMidway = 0, CutSaves = 0, FilesChecked = 0, LogLinesChecked = 0;
  int Damaged = 0, Short = 0, BrokenLines = 0, StaleAfterNextSave = 0;
};

void PrintFigures(const char* kind, const Figures& f) {
  std::printf(
      "kills of a %s: %d rounds, %d killed midway, %d kills left a cut save; %d files and %d log lines "
      "checked: %d damaged, %d short, %d broken log lines, %d stale temporaries after the next save\n",
      kind, f.Rounds, f.KilledMidway, f.CutSaves, f.FilesChecked, f.LogLinesChecked, f.Damaged, f.Short, f.BrokenLines,
      f.StaleAfterNextSave);
}

class KilledAtACall : public ::testing::Test {
 protected:
  // Real syncs on a real disk.
  test::TempDirectory dir_{test::TempDirectory::Enter::Yes, test::TempDirectory::Medium::Disk};

  // Runs the operation whole once, for the reference.
  Reference RunReference(Operation op, const std::string& setUp = {}) {
    std::filesystem::create_directory("reference");
    if (!setUp.empty()) test::WriteFileBytes("reference/CONFIG.DAT", setUp);
    ChildEnd end = test::RunChild("reference", [op](int fd) { op(fd, 0); });
    EXPECT_TRUE(end.Exited && end.ExitCode == 0) << "the reference round failed";
    Reference ref;
    ref.Files = VisibleFiles("reference");
    ref.LogLines = test::ReadLogLines("reference/ALARM.LOG").Lines;
    ref.Calls = CallsOf(end);
    EXPECT_TRUE(test::HiddenNames("reference").empty());
    ExpectInTimeOrder(ref.Files);
    return ref;
  }
};

// The data files and ALARM.LOG of one killed round.
void CheckDataAndLog(const std::string& dir, const ChildEnd& end, const Reference& ref, int round, Figures& f) {
  std::map<std::string, int> lastSaved;
  for (const std::string& line : end.Reports) {
    char name[64];
    int count = 0;
    if (std::sscanf(line.c_str(), "SAVED %63s %d", name, &count) == 2) lastSaved[name] = count;
  }
  const FileBytes files = VisibleFiles(dir);
  for (const auto& [name, count] : lastSaved)
    if (!files.count(name) || files.at(name).size() < static_cast<std::size_t>(count) * RecordBytes) {
      ++f.Short;
      ADD_FAILURE() << "round " << round << ": " << name << " is shorter than its last save of " << count;
    }
  World reader;
  for (const auto& [name, bytes] : files) {
    if (name == "ALARM.LOG") continue;
    ++f.FilesChecked;
    auto whole = ref.Files.find(name);
    DataSet set(FilesMenuCapacity);
    const int loaded = LoadDataFile(reader.ctx, dir + "/" + name, set);
    const bool sound = whole != ref.Files.end() && bytes.size() % RecordBytes == 0 && !bytes.empty() &&
                       StartsWith(whole->second, bytes) && loaded == static_cast<int>(bytes.size() / RecordBytes);
    if (!sound) {
      ++f.Damaged;
      ADD_FAILURE() << "round " << round << ": " << name << " (" << bytes.size() << " bytes, " << loaded
                    << " loaded) is not a whole beginning of its file";
    }
  }
  const test::LogLines log = test::ReadLogLines(dir + "/ALARM.LOG");
  f.LogLinesChecked += static_cast<int>(log.Lines.size());
  bool linesSound = log.Whole && log.Lines.size() <= ref.LogLines.size();
  for (std::size_t k = 0; linesSound && k < log.Lines.size(); ++k) linesSound = log.Lines[k] == ref.LogLines[k];
  if (!linesSound) {
    ++f.BrokenLines;
    ADD_FAILURE() << "round " << round << ": ALARM.LOG holds a broken or strange line";
  }
}

// The next save of every name whose save the kill cut off: no hidden
// temporary may be left after it.
void CheckTheNextSave(const std::string& dir, Figures& f) {
  std::vector<std::string> left;
  if (test::SaveCutNamesAgain(dir, "../reference", left)) ++f.CutSaves;
  if (!left.empty()) {
    ++f.StaleAfterNextSave;
    ADD_FAILURE() << dir << ": " << left.front() << " is still there after the next save";
  }
}

// Kills rounds of the operation at random calls and checks every round.
Figures KillAtRandomCalls(Operation op, const Reference& ref, unsigned seed, const std::string& setUp,
                          void (*check)(const std::string&, const ChildEnd&, const Reference&, int, Figures&)) {
  Figures f;
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> killAt(1, std::max(1L, ref.Calls));
  const int rounds = test::KillRounds(100);
  for (int r = 0; r < rounds; ++r) {
    const std::string dir = "round" + std::to_string(r);
    std::filesystem::create_directory(dir);
    if (!setUp.empty()) test::WriteFileBytes(dir + "/CONFIG.DAT", setUp);
    const long kill = killAt(random);
    ChildEnd end = test::RunChild(dir, [op, kill](int fd) { op(fd, kill); });
    ++f.Rounds;
    EXPECT_TRUE(end.Killed) << "round " << r << ": the kill before call " << kill << " of " << ref.Calls
                            << " never came";
    if (end.Killed) ++f.KilledMidway;
    check(dir, end, ref, r, f);
    CheckTheNextSave(dir, f);
    std::filesystem::remove_all(dir);
  }
  return f;
}

TEST_F(KilledAtACall, ASamplingRunKeepsEverySavedReadingAndWholeLogLines) {
  const Reference ref = RunReference(SamplingRun);
  ASSERT_EQ(ref.Files.size(), 4u) << "three hourly data files and ALARM.LOG";
  ASSERT_FALSE(ref.LogLines.empty()) << "the run should cross the alarm level";
  const Figures f = KillAtRandomCalls(SamplingRun, ref, 20260302, {}, CheckDataAndLog);
  PrintFigures("sampling run", f);
}

TEST_F(KilledAtACall, ALoggerDownloadKeepsEveryDataSetItSavedAndWholeLogLines) {
  const Reference ref = RunReference(LoggerDownload);
  ASSERT_EQ(ref.Files.size(), 7u) << "six data files and ALARM.LOG";
  ASSERT_EQ(ref.LogLines.size(), 12u);
  const Figures f = KillAtRandomCalls(LoggerDownload, ref, 19960704, {}, CheckDataAndLog);
  PrintFigures("logger download", f);
}

// CONFIG.DAT after a killed save: the record of the last save reported
// whole, or that of the save in hand; never anything else.
void CheckConfig(const std::string& dir, const ChildEnd& end, const Reference&, int round, Figures& f) {
  int last = 0;
  for (const std::string& line : end.Reports)
    if (StartsWith(line, "CONFIG ")) last = std::stoi(line.substr(7));
  ++f.FilesChecked;
  const std::string bytes = test::ReadFileBytes(dir + "/CONFIG.DAT");
  if (bytes != ConfigFileFor(last) && bytes != ConfigFileFor(last + 1)) {
    ++f.Damaged;
    ADD_FAILURE() << "round " << round << ": CONFIG.DAT is neither save " << last << " nor save " << last + 1;
  }
}

TEST_F(KilledAtACall, AConfigurationSaveLeavesTheOldRecordOrTheNewOne) {
  const Reference ref = RunReference(ConfigSaves, ConfigFileFor(0));
  ASSERT_EQ(ref.Files.at("CONFIG.DAT"), ConfigFileFor(kConfigSaves));
  const Figures f = KillAtRandomCalls(ConfigSaves, ref, 726548, ConfigFileFor(0), CheckConfig);
  PrintFigures("configuration save", f);
}

}  // namespace
}  // namespace vtx
