// A sampling run killed at any moment keeps every reading it had saved: the
// data files on disk are never shorter than the last save reported, and
// every one of them loads with its records in time order; the next save of
// a name whose save the kill cut off leaves no temporary behind. The saves
// here are synced for real; each kill follows a chosen number of saves, so it
// lands in the middle of the run, during or between the next saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "core/context.h"
#include "data/data_file.h"
#include "operate/auto_sample.h"
#include "tests/durability/kill_harness.h"
#include "tests/support/world.h"
#include "util/date_codec.h"

namespace vtx {
namespace {

using test::ScenarioTest;
using test::World;

// Real syncs on a real disk.
class KilledRun : public ::testing::Test {
 protected:
  test::TempDirectory dir_{test::TempDirectory::Enter::Yes, test::TempDirectory::Medium::Disk};
};

// Virtual length of one run; each reading is saved once a minute.
constexpr double kRunHours = 5;

// A whole sampling run in the current directory: base name DATA, interval 1
// minute, summary 0, hourly files (so a run crosses several file numbers),
// no alarm. After every save that put a file in place it writes one line
// "NAME COUNT" to fd, in one write so a kill never leaves half a line.
void SamplingRun(int fd) {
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
  for (const char* answer : {"1", "0", "hour", "0"}) {
    w.host.Type(answer);
    w.host.PressEnter();
  }
  w.files.SetSyncs(true);
  w.files.OnReplaced([fd](const std::string& name, std::size_t bytes) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "%s %zu\n", name.c_str(), bytes / RecordBytes);
    if (::write(fd, line, static_cast<std::size_t>(n)) != n) ::_exit(3);
  });
  w.host.LimitTimeTo(kRunHours * 3600);
  try {
    AutoSampleRun(w.ctx);
  } catch (const test::TimeLimitReached&) {
  }
}

struct Round {
  std::map<std::string, int> lastSaved;  // file name -> records in its last save
  int saves = 0;
  bool finished = false;  // the child ended by itself before the kill
};

// Runs SamplingRun in a child in dir and SIGKILLs it as soon as the
// savesBeforeKill-th save report has come (or lets it end, if it ends first).
Round KillAfterSaves(const std::string& dir, int savesBeforeKill) {
  Round round;
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe";
    return round;
  }
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::chdir(dir.c_str()) != 0) ::_exit(2);
    SamplingRun(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  // Reports are read as they come until the chosen one; the rest after the kill.
  std::string reports;
  char buf[4096];
  ssize_t n;
  while (std::count(reports.begin(), reports.end(), '\n') < savesBeforeKill &&
         (n = ::read(fds[0], buf, sizeof buf)) > 0)
    reports.append(buf, static_cast<std::size_t>(n));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  round.finished = WIFEXITED(status);
  if (round.finished) {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run itself failed";
  }
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) reports.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  std::istringstream lines(reports);
  std::string name;
  int count;
  while (lines >> name >> count) {
    round.lastSaved[name] = count;
    ++round.saves;
  }
  return round;
}

using Stamp = std::tuple<int, int, int, int, int, int>;

Stamp StampOf(const DataRecord& r) {
  CalendarDate d = RecordDate(r);
  ClockTime t = RecordTime(r);
  return {d.Year, d.Month, d.Day, t.Hour, t.Minute, t.Second};
}

// Checks every data file the round left in dir; returns the records found.
int CheckDataFiles(const std::string& dir, const Round& round, int seedRound) {
  std::map<std::string, std::uintmax_t> sizes;  // by name, so in file-number order
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename();
    if (name[0] == '.') continue;  // a temporary of a save cut off by the kill
    sizes[name] = e.file_size();
  }
  for (const auto& [name, count] : round.lastSaved)
    EXPECT_TRUE(sizes.count(name)) << "round " << seedRound << ": saved " << name << " is gone";

  World reader;
  int records = 0;
  bool first = true;
  Stamp previous{};
  for (const auto& [name, size] : sizes) {
    SCOPED_TRACE("round " + std::to_string(seedRound) + ", " + name);
    EXPECT_EQ(name.substr(0, 5), "DATA.");
    EXPECT_EQ(size % RecordBytes, 0u);
    auto saved = round.lastSaved.find(name);
    if (saved != round.lastSaved.end()) {
      EXPECT_GE(size, RecordBytes * static_cast<unsigned>(saved->second));
    }
    DataSet set(FilesMenuCapacity);
    int loaded = LoadDataFile(reader.ctx, dir + "/" + name, set);
    EXPECT_EQ(static_cast<std::uintmax_t>(loaded), size / RecordBytes);
    EXPECT_GT(loaded, 0);
    for (int k = 1; k <= loaded; ++k) {
      Stamp stamp = StampOf(set.Records[static_cast<std::size_t>(k)]);
      if (!first) {
        EXPECT_LT(previous, stamp) << "record " << k << " out of time order";
      }
      previous = stamp;
      first = false;
    }
    records += loaded;
  }
  return records;
}

TEST_F(KilledRun, NeverLosesOrCutsASavedDataFile) {
  std::mt19937 random(20260302);
  // Kills after the first save up to half-way through the 300 saves of a
  // run, which crosses file numbers every 60 saves.
  std::uniform_int_distribution<int> savesBeforeKill(1, 150);
  const int kRounds = test::KillRounds(100);
  int killedMidRun = 0, finished = 0, savesSeen = 0, cutSaves = 0, stale = 0;
  for (int r = 0; r < kRounds; ++r) {
    const std::string dir = "round" + std::to_string(r);
    std::filesystem::create_directory(dir);
    const int kills = savesBeforeKill(random);
    Round round = KillAfterSaves(dir, kills);
    EXPECT_GE(round.saves, kills) << "round " << r << ": killed before the chosen save";
    int records = CheckDataFiles(dir, round, r);
    // A save the kill cut off leaves its temporary until the next save of
    // that name, which removes it.
    std::vector<std::string> left;
    if (test::SaveCutNamesAgain(dir, "", left)) ++cutSaves;
    EXPECT_TRUE(left.empty()) << "round " << r << ": " << left.front() << " outlived the next save";
    stale += static_cast<int>(!left.empty());
    if (round.finished) ++finished;
    else if (round.saves > 0) ++killedMidRun;
    savesSeen += round.saves;
    EXPECT_LE(records, static_cast<int>(kRunHours * 60) + 1);
    std::filesystem::remove_all(dir);
  }
  // A kill follows its save at once, so the run has at least 150 saves left
  // to make: nearly every round must have been cut off in the middle.
  EXPECT_GE(killedMidRun, kRounds * 9 / 10) << finished << " rounds finished before their kill";
  std::printf(
      "kill test: %d rounds killed mid-run, %d finished first, %d saves seen; %d kills cut a save, "
      "%d stale temporaries after the next save\n",
      killedMidRun, finished, savesSeen, cutSaves, stale);
}

}  // namespace
}  // namespace vtx
