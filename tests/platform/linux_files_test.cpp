// The Linux file service on a real temporary directory, syncs and all:
// whole-file replaces, appends that land whole or not at all, reads, and the
// refusal of everything that is not a regular file without ever blocking.
#include "platform/files/linux_files.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <set>

#include "platform/error_numbers.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

class LinuxFilesTest : public test::ScenarioTest {
 protected:
  static std::set<std::string> Listing(const std::string& dir = ".") {
    std::set<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
    return names;
  }

  // Runs f with the file size limit set to limit bytes (writes past it are
  // cut short or fail with EFBIG), then restores the limit.
  template <class F>
  static auto WithFileSizeLimit(rlim_t limit, F f) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    auto rc = f();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    return rc;
  }

  LinuxFiles files_;
};

TEST_F(LinuxFilesTest, ReplaceWritesNewAndShorterContentWithoutLeftovers) {
  ASSERT_EQ(files_.ReplaceWhole("DATA.001", std::string(600, 'x')).Error, kNoError);
  EXPECT_EQ(ReadText("DATA.001"), std::string(600, 'x'));
  ASSERT_EQ(files_.ReplaceWhole("DATA.001", std::string("\0\1\2", 3)).Error, kNoError);
  EXPECT_EQ(ReadText("DATA.001"), std::string("\0\1\2", 3));
  EXPECT_EQ(Listing(), std::set<std::string>{"DATA.001"});
}

TEST_F(LinuxFilesTest, ReplaceInSubdirectoryAndKeepsPermissions) {
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  WriteText("sub/CONFIG.DAT", "old");
  ASSERT_EQ(::chmod("sub/CONFIG.DAT", 0640), 0);
  ASSERT_EQ(files_.ReplaceWhole("sub/CONFIG.DAT", "new").Error, kNoError);
  EXPECT_EQ(ReadText("sub/CONFIG.DAT"), "new");
  struct stat st {};
  ASSERT_EQ(::stat("sub/CONFIG.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing("sub"), std::set<std::string>{"CONFIG.DAT"});
}

TEST_F(LinuxFilesTest, ReplaceFailuresLeaveTargetAndNoTemporaryFile) {
  EXPECT_EQ(files_.ReplaceWhole("missing/DATA.001", "x").Error, kFileNotFound);
  EXPECT_EQ(files_.ReplaceWhole("", "x").Error, kFileNotFound);

  ASSERT_EQ(::mkdir("DATA.002", 0755), 0);
  ReplaceResult dir = files_.ReplaceWhole("DATA.002", "x");
  EXPECT_EQ(dir.Error, kPathFileAccessError);
  EXPECT_EQ(dir.Step, ReplaceStep::Create);
  struct stat st {};
  ASSERT_EQ(::stat("DATA.002", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // A write that fails half way (file size limit) leaves the old file whole.
  WriteText("DATA.003", "old contents");
  ReplaceResult cut = WithFileSizeLimit(4, [this] { return files_.ReplaceWhole("DATA.003", std::string(100, 'n')); });
  EXPECT_EQ(cut.Error, kDiskFull);
  EXPECT_EQ(cut.Step, ReplaceStep::Write);
  EXPECT_EQ(ReadText("DATA.003"), "old contents");
  EXPECT_EQ(Listing(), (std::set<std::string>{"DATA.002", "DATA.003"}));
}

TEST_F(LinuxFilesTest, AppendCreatesThenAppends) {
  ASSERT_EQ(files_.AppendLine("ALARM.LOG", "one\r\n"), kNoError);
  ASSERT_EQ(files_.AppendLine("ALARM.LOG", "two\r\n"), kNoError);
  EXPECT_EQ(ReadText("ALARM.LOG"), "one\r\ntwo\r\n");
}

TEST_F(LinuxFilesTest, AppendFailuresAreReportedAndLeaveNoFragment) {
  EXPECT_EQ(files_.AppendLine("missing/ALARM.LOG", "x"), kFileNotFound);
  ASSERT_EQ(::mkdir("ALARM.LOG", 0755), 0);
  EXPECT_EQ(files_.AppendLine("ALARM.LOG", "x"), kPathFileAccessError);
  // A line that cannot be written whole is reported, not passed as success,
  // and the part that did land is cut off again.
  WriteText("FULL.LOG", "12\r\n");
  EXPECT_EQ(WithFileSizeLimit(8, [this] { return files_.AppendLine("FULL.LOG", "abcdef\r\n"); }), kDiskFull);
  EXPECT_EQ(ReadText("FULL.LOG"), "12\r\n");
  EXPECT_EQ(WithFileSizeLimit(4, [this] { return files_.AppendLine("FULL.LOG", "abcdef\r\n"); }), kDiskFull);
  EXPECT_EQ(ReadText("FULL.LOG"), "12\r\n");
  ASSERT_EQ(files_.AppendLine("FULL.LOG", "next\r\n"), kNoError);
  EXPECT_EQ(ReadText("FULL.LOG"), "12\r\nnext\r\n");
}

TEST_F(LinuxFilesTest, ReadWholeAndOpenForInput) {
  std::string block(598, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i);
  WriteText("DATA.001", block);
  std::string bytes;
  ASSERT_EQ(files_.ReadWhole("DATA.001", bytes, 600), kNoError);
  EXPECT_EQ(bytes, block) << "a file shorter than asked reads as what it holds";
  ASSERT_EQ(files_.ReadWhole("DATA.001", bytes, 12), kNoError);
  EXPECT_EQ(bytes, block.substr(0, 12));
  ASSERT_EQ(files_.ReadWhole("DATA.001", bytes), kNoError);
  EXPECT_EQ(bytes.size(), 598u);

  EXPECT_EQ(files_.ReadWhole("NONE.001", bytes), kFileNotFound);
  EXPECT_EQ(files_.OpenForInput("DATA.001"), kNoError);
  EXPECT_EQ(files_.OpenForInput("NONE.001"), kFileNotFound);
  EXPECT_EQ(files_.OpenForInput("nodir/NONE.001"), kPathNotFound);
  EXPECT_EQ(files_.OpenForInput(""), kBadFileName);
  ASSERT_EQ(::mkdir("DIR.001", 0755), 0);
  EXPECT_EQ(files_.OpenForInput("DIR.001"), kPathFileAccessError);
  EXPECT_EQ(files_.ReadWhole("DIR.001", bytes), kPathFileAccessError);
}

// Blocks from the end back to the start, the last one first and the first
// one the remainder; a reader that has enough stops the reading.
TEST_F(LinuxFilesTest, ReadBackwardsHandsTheBlocksFromTheEnd) {
  WriteText("ALARM.LOG", "0123456789");
  std::vector<std::string> blocks;
  const auto all = [&blocks](std::string_view block) { return blocks.emplace_back(block), true; };
  ASSERT_EQ(files_.ReadBackwards("ALARM.LOG", 4, all), kNoError);
  EXPECT_EQ(blocks, (std::vector<std::string>{"6789", "2345", "01"}));
  blocks.clear();
  ASSERT_EQ(files_.ReadBackwards("ALARM.LOG", 100, all), kNoError);
  EXPECT_EQ(blocks, std::vector<std::string>{"0123456789"});
  blocks.clear();
  ASSERT_EQ(files_.ReadBackwards("ALARM.LOG", 3,
                                 [&blocks](std::string_view block) {
                                   blocks.emplace_back(block);
                                   return blocks.size() < 2;
                                 }),
            kNoError);
  EXPECT_EQ(blocks, (std::vector<std::string>{"789", "456"}));

  blocks.clear();
  WriteText("EMPTY.LOG", "");
  ASSERT_EQ(files_.ReadBackwards("EMPTY.LOG", 4, all), kNoError);
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(files_.ReadBackwards("NONE.LOG", 4, all), kFileNotFound);
  EXPECT_EQ(files_.ReadBackwards("nodir/NONE.LOG", 4, all), kPathNotFound);
  ASSERT_EQ(::mkdir("DIR.LOG", 0755), 0);
  EXPECT_EQ(files_.ReadBackwards("DIR.LOG", 4, all), kPathFileAccessError);
  EXPECT_TRUE(blocks.empty());
}

// Reads that come back short, as they may at any time: each block is still
// the file's own bytes at its place, and the whole comes back once.
TEST_F(LinuxFilesTest, ReadsThatComeBackShortStillGiveEachByteAtItsPlace) {
  struct ShortReads : LinuxFiles {
    std::size_t ReadAllowance(std::size_t size) override { return std::min<std::size_t>(size, 3); }
  } files;
  const std::string log = "line 1\r\nline 2\r\nline 3\r\nline 4\r\n";
  WriteText("ALARM.LOG", log);
  std::vector<std::string> blocks;
  ASSERT_EQ(files.ReadBackwards("ALARM.LOG", 16,
                                [&](std::string_view block) { return blocks.emplace_back(block), true; }),
            kNoError);
  EXPECT_EQ(blocks, (std::vector<std::string>{log.substr(16), log.substr(0, 16)}));
  std::string whole;
  ASSERT_EQ(files.ReadWhole("ALARM.LOG", whole), kNoError);
  EXPECT_EQ(whole, log);
}

// The size is the one the file had when it was opened: a line appended
// while it is read is left for the next reading, and a file cut short
// meanwhile ends the reading instead of handing blocks it no longer holds.
TEST_F(LinuxFilesTest, ReadBackwardsReadsTheFileAsItWasOpened) {
  WriteText("ALARM.LOG", "one\r\ntwo\r\n");
  std::string seen;
  ASSERT_EQ(files_.ReadBackwards("ALARM.LOG", 5,
                                 [&](std::string_view block) {
                                   if (seen.empty()) {
                                     EXPECT_EQ(files_.AppendLine("ALARM.LOG", "three\r\n"), kNoError);
                                   }
                                   seen.insert(0, block);
                                   return true;
                                 }),
            kNoError);
  EXPECT_EQ(seen, "one\r\ntwo\r\n");

  int blocks = 0;
  ASSERT_EQ(files_.ReadBackwards("ALARM.LOG", 5,
                                 [&](std::string_view) {
                                   EXPECT_EQ(::truncate("ALARM.LOG", 0), 0);
                                   return ++blocks, true;
                                 }),
            kNoError);
  EXPECT_EQ(blocks, 1);
}

// A FIFO with no one at the other end would block an open for ever; every
// operation refuses it at once instead, and leaves it a FIFO.
TEST_F(LinuxFilesTest, FifoIsRefusedWithoutBlocking) {
  for (const char* name : {"CONFIG.DAT", "ALARM.LOG"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::mkfifo(name, 0644), 0);
    std::string bytes;
    EXPECT_EQ(files_.OpenForInput(name), kPathFileAccessError);
    EXPECT_EQ(files_.ReadWhole(name, bytes), kPathFileAccessError);
    EXPECT_EQ(files_.ReadBackwards(name, 64, [](std::string_view) { return true; }), kPathFileAccessError);
    EXPECT_EQ(files_.AppendLine(name, "line\r\n"), kPathFileAccessError);
    EXPECT_EQ(files_.ReplaceWhole(name, "x").Error, kPathFileAccessError);
    struct stat st {};
    ASSERT_EQ(::stat(name, &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

// A device is never read or written as a file. This needs /dev/full, which
// every Linux system has: its absence is a failure, not a skip.
TEST_F(LinuxFilesTest, DeviceIsRefused) {
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0) << "no /dev/full on this machine";
  std::string bytes;
  EXPECT_EQ(files_.AppendLine("/dev/full", "line\r\n"), kPathFileAccessError);
  EXPECT_EQ(files_.ReadWhole("/dev/full", bytes, 16), kPathFileAccessError);
  EXPECT_EQ(files_.ReadBackwards("/dev/full", 16, [](std::string_view) { return true; }), kPathFileAccessError);
  EXPECT_EQ(files_.OpenForInput("/dev/full"), kPathFileAccessError);
}

TEST_F(LinuxFilesTest, ListStatAndFreeSpace) {
  WriteText("A.001", "abc");
  ASSERT_EQ(::mkdir("SUB", 0755), 0);
  std::vector<std::string> names;
  ASSERT_EQ(files_.ListDirectory(".", names), kNoError);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"A.001", "SUB"}));
  EXPECT_EQ(files_.ListDirectory("missing", names), kPathNotFound);

  FileStatus status;
  ASSERT_EQ(files_.Stat("A.001", status), kNoError);
  EXPECT_EQ(status.Type, FileStatus::Kind::Regular);
  EXPECT_EQ(status.Size, 3u);
  ASSERT_EQ(files_.Stat("SUB", status), kNoError);
  EXPECT_EQ(status.Type, FileStatus::Kind::Directory);
  EXPECT_EQ(files_.Stat("NONE", status), kFileNotFound);

  std::uint64_t free = 0;
  EXPECT_EQ(files_.FreeSpace(".", free), kNoError);
  EXPECT_EQ(files_.FreeSpace("missing", free), kFileNotFound);
}

}  // namespace
}  // namespace vtx
