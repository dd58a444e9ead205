// The next save of a name removes the hidden temporaries that killed saves
// of that name left behind, and nothing else: not those of other names, not
// names that only look like them, not what is not a regular file, and not
// the temporary of a process that still runs (it may be saving right now).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/world.h"

namespace vtx {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// The id of a process that has ended and been reaped.
std::string GonePid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return std::to_string(pid);
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

class StaleTemporaries : public test::ScenarioTest {};

TEST_F(StaleTemporaries, TheNextSaveOfTheNameRemovesOnlyItsOwnDeadOnes) {
  const std::string gone = GonePid(), alive = std::to_string(::getppid());
  const std::set<std::string> stale = {".DATA.001." + gone + ".0", ".DATA.001." + gone + ".17"};
  const std::set<std::string> kept = {
      ".DATA.001." + alive + ".0",      // its process still runs
      ".DATA.001.0.0",                  // no process has the id 0
      ".DATA.002." + gone + ".0",       // another name's
      ".DATA.00." + gone + ".0",        // a shorter name's
      ".DATA.0011." + gone + ".0",      // a longer name's
      ".DATA.001." + gone + ".x",       // not of the pattern
      ".DATA.001." + gone,              //
      ".DATA.001." + gone + ".0.keep",  //
      "DATA.001." + gone + ".0",        // not hidden
      "..DATA.001." + gone + ".0",      //
  };
  for (const std::string& name : stale) WriteFileBytes(name, "cut");
  for (const std::string& name : kept) WriteFileBytes(name, "keep");
  const std::string directory = ".DATA.001." + gone + ".1";
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);  // not a regular file
  WriteFileBytes("DATA.001", "old");

  test::TestFiles files;
  ASSERT_EQ(files.ReplaceWhole("DATA.001", "new").Error, kNoError);
  std::set<std::string> expected = kept;
  expected.insert(directory);
  expected.insert("DATA.001");
  EXPECT_EQ(Names("."), expected);
  EXPECT_EQ(ReadFileBytes("DATA.001"), "new");
  for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(name), "keep") << name;
}

// A name in a folder: the folder's own leftovers of that name go.
TEST_F(StaleTemporaries, ASaveIntoAFolderCleansThatFolder) {
  const std::string gone = GonePid();
  std::filesystem::create_directory("sub");
  WriteFileBytes("sub/.CONFIG.DAT." + gone + ".0", "cut");
  WriteFileBytes(".CONFIG.DAT." + gone + ".0", "elsewhere");
  test::TestFiles files;
  ASSERT_EQ(files.ReplaceWhole("sub/CONFIG.DAT", "new").Error, kNoError);
  EXPECT_EQ(Names("sub"), std::set<std::string>{"CONFIG.DAT"});
  EXPECT_EQ(ReadFileBytes(".CONFIG.DAT." + gone + ".0"), "elsewhere");
}

// A save that fails still clears the leftovers, and leaves none of its own.
TEST_F(StaleTemporaries, AFailedSaveLeavesNoTemporaryEither) {
  const std::string gone = GonePid();
  WriteFileBytes(".ALARM.PRN." + gone + ".3", "cut");
  test::TestFiles files;
  files.FailNth(FileCall::Rename, 1, EIO);
  EXPECT_NE(files.ReplaceWhole("ALARM.PRN", "new").Error, kNoError);
  EXPECT_TRUE(Names(".").empty());
}

// A failed save whose temporary could not be removed either leaves it, and
// the process's own next save of that name removes it.
TEST_F(StaleTemporaries, OneThisProcessCouldNotRemoveGoesAtItsNextSave) {
  WriteFileBytes("DATA.001", "old");
  test::TestFiles files;
  files.Arm({FileCall::Rename, 1, EIO, test::CallFailure{FileCall::Unlink, EIO}});
  EXPECT_NE(files.ReplaceWhole("DATA.001", "new").Error, kNoError);
  ASSERT_TRUE(files.FaultStruck());
  EXPECT_EQ(Names(".").size(), 2u) << "the temporary stayed";
  files.ClearFaults();
  ASSERT_EQ(files.ReplaceWhole("DATA.001", "new").Error, kNoError);
  EXPECT_EQ(Names("."), std::set<std::string>{"DATA.001"});
  EXPECT_EQ(ReadFileBytes("DATA.001"), "new");
}

// Each step of the search for leftovers failing: the leftover stays for a
// later save, and the save itself goes through.
TEST_F(StaleTemporaries, AFailingSearchCostsTheLeftoverNeverTheSave) {
  const std::string leftover = ".DATA.001." + GonePid() + ".0";
  for (const test::CallFailure& step :
       {test::CallFailure{FileCall::List, EIO}, test::CallFailure{FileCall::ProcessCheck, EPERM},
        test::CallFailure{FileCall::Stat, EIO}, test::CallFailure{FileCall::Unlink, EIO}}) {
    const std::string name = FileCallName(step.Call);
    WriteFileBytes(leftover, "cut");
    test::TestFiles files;
    // The save's own stat of DATA.001 comes first; the search's is the second.
    files.FailNth(step.Call, step.Call == FileCall::Stat ? 2 : 1, step.Errno);
    EXPECT_EQ(files.ReplaceWhole("DATA.001", "new").Error, kNoError) << name;
    EXPECT_TRUE(files.FaultStruck()) << name;
    EXPECT_EQ(Names("."), (std::set<std::string>{"DATA.001", leftover})) << name;
    EXPECT_EQ(ReadFileBytes("DATA.001"), "new") << name;
    std::filesystem::remove("DATA.001");
  }
}

}  // namespace
}  // namespace vtx
