// The two writers of data files under a disk fault in the middle of their
// work: the sampling run and the logger download. A save that fails at any
// step after the file-name test (its create, write, a short write, mode,
// sync, close, rename, the folder's open and sync) gives its alert and the work goes on:
// the run's next save puts the whole file in place again, the download
// saves its other data sets; nothing already saved is lost and no
// temporary is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "data/data_file.h"
#include "logger/download_logger.h"
#include "operate/auto_sample.h"
#include "tests/operate/graph_text.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using test::DiskFault;
using test::World;

std::map<std::string, std::string> FilesHere() {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string name = e.path().filename();
    files[name] = test::ReadFileBytes(name);
  }
  return files;
}

void RemoveFilesHere() {
  for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
}

// The steps of a save past the file-name test and the free-space check,
// none of which waits for a key. The file-name test closes the name it
// opened only when the file is there already: the temporary's close is the
// second close of a save over a file, the first of a save of a new one;
// only a save over a file gives the temporary the old file's mode.
std::vector<DiskFault> SaveSteps(bool overAFile) {
  std::vector<std::pair<FileCall, int>> steps = {{FileCall::Create, 1}, {FileCall::Write, 1}};
  if (overAFile) steps.push_back({FileCall::ChangeMode, 1});
  steps.insert(steps.end(), {{FileCall::Sync, 1},
                             {FileCall::Close, overAFile ? 2 : 1},
                             {FileCall::Rename, 1},
                             {FileCall::OpenDirectory, 1},
                             {FileCall::SyncDirectory, 1}});
  return test::EachStepWithEachErrno(steps);
}

// The folder's open and sync come after the rename: the new file is in place.
bool AfterTheRename(const DiskFault& fault) {
  return fault.Call == FileCall::OpenDirectory || fault.Call == FileCall::SyncDirectory;
}

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// The alert of a save that fails at this step.
std::string SaveAlert(const DiskFault& fault, const std::string& name) {
  return (fault.Call == FileCall::Create ? "Error Creating File: " : "Error Writing File: ") + name;
}

// Arms the fault once the nth save has put its file in place, so that it
// strikes the save after it; the disk is well again (room on it, the fault
// gone) from the save after that on, whose free-space check comes first.
// Returns a flag that turns true once the fault has struck.
std::shared_ptr<bool> FaultTheSaveAfter(World& w, int nth, const DiskFault& fault) {
  auto saves = std::make_shared<int>(0);
  auto struck = std::make_shared<bool>(false);
  w.files.OnReplaced([&w, saves, nth, fault](const std::string&, std::size_t) {
    if (++*saves == nth) w.files.Arm(fault);
  });
  w.files.SetFreeSpace([&w, struck]() -> std::int64_t {
    if (w.files.FaultStruck()) {
      *struck = true;
      w.files.ClearFaults();
    }
    return std::int64_t{1} << 30;
  });
  return struck;
}

// Fifteen minutes of readings into DATA.001, no alarm level.
void SamplingRun(World& w) {
  // The adapter as start-up finds it: one whose modes can be set.
  w.ctx.GraphicsAdapter = GraphicsCard::Vga;
  w.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  w.host.SetTime(2026, 3, 2, 10, 0, 0);
  w.host.Type("data");
  w.host.PressEnter();
  for (const char* answer : {"1", "0", "hour", "0"}) {
    w.host.Type(answer);
    w.host.PressEnter();
  }
  w.files.SetSyncs(true);
  w.host.LimitTimeTo(15 * 60);
  try {
    AutoSampleRun(w.ctx);
  } catch (const test::TimeLimitReached&) {
  }
}

class SamplingRunDiskFault : public test::ScenarioTest, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(SamplingRunDiskFault, TheRunGoesOnAndItsNextSaveMakesTheFileWholeAgain) {
  std::map<std::string, std::string> whole;
  {
    World reference;
    SamplingRun(reference);
    whole = FilesHere();
  }
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_GE(whole["DATA.001"].size(), 10 * RecordBytes);
  RemoveFilesHere();

  World w;
  const auto struck = FaultTheSaveAfter(w, 5, GetParam());
  std::set<std::string> messages;
  w.ctx.pump.SetRenderer([&] { messages.insert(Trimmed(test::GraphText(w, 25, 1, 80))); });
  SamplingRun(w);
  EXPECT_TRUE(*struck);
  // On the graph screen the alert stands on the message line.
  EXPECT_TRUE(messages.count(SaveAlert(GetParam(), "DATA.001")));
  EXPECT_EQ(FilesHere(), whole) << "the run went on and its last save holds every reading";
}

INSTANTIATE_TEST_SUITE_P(EachStep, SamplingRunDiskFault, ::testing::ValuesIn(SaveSteps(true)),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

// Three data sets of 20 readings, no alarm checking (set-point 0).
void Download(World& w) {
  std::vector<SimLoggerDataSet> sets(3);
  for (int s = 0; s < 3; ++s)
    for (int k = 0; k < 20; ++k) {
      char field[8], stamp[16];
      std::snprintf(field, sizeof field, ".%03d", 10 + s * 20 + k);
      std::snprintf(stamp, sizeof stamp, "9607%02d10%02d00", 4 + s, k);
      sets[static_cast<std::size_t>(s)].push_back({field, stamp});
    }
  w.instrument.LoggerMemory() = sets;
  w.instrument.SetSetPointCommand("D000000");
  w.host.Type("run");
  w.host.PressEnter();
  w.files.SetSyncs(true);
  EXPECT_THROW(DownloadLogger(w.ctx), test::ScriptEnded);  // at "Press Any Key To Continue"
  EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos);
}

class DownloadDiskFault : public test::ScenarioTest, public ::testing::WithParamInterface<DiskFault> {};

// The save of the second data set fails: its alert, and the download goes
// on to save the third; the second file is there only when the fault came
// after its rename.
TEST_P(DownloadDiskFault, GoesOnToSaveTheOtherDataSets) {
  std::map<std::string, std::string> whole;
  {
    World reference;
    Download(reference);
    whole = FilesHere();
  }
  ASSERT_EQ(whole.size(), 3u);
  RemoveFilesHere();

  World w;
  const auto struck = FaultTheSaveAfter(w, 1, GetParam());
  std::set<std::string> alerts;
  w.ctx.pump.SetRenderer([&] { alerts.insert(Trimmed(w.Row(1))); });
  Download(w);
  EXPECT_TRUE(*struck);
  EXPECT_TRUE(alerts.count(SaveAlert(GetParam(), "RUN.002")));
  if (!AfterTheRename(GetParam())) whole.erase("RUN.002");
  EXPECT_EQ(FilesHere(), whole);
  EXPECT_FALSE(w.port.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(EachStep, DownloadDiskFault, ::testing::ValuesIn(SaveSteps(false)),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

}  // namespace
}  // namespace vtx
