/*
 * Checks that ReplaceFile swaps a file's whole contents or leaves the old file as it was, and that
 * AppendLineSynced adds to the end of a log. Both return 0 or an errno value. Each test works in a
 * fresh current directory, so bare file names are enough and a listing shows any temporary file
 * left behind.
 */
#include "util/atomic_file.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <set>

#include "tests/util/scratch_dir.h"

namespace vtx {
namespace {

class AtomicFileTest : public testing::ScratchDirTest {
 protected:
  // A set makes the comparison independent of the order readdir gives. Hidden names are kept, so a
  // leftover that starts with a dot shows too.
  static std::set<std::string> Listing(const std::string& dir = ".") {
    std::set<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    ::closedir(d);
    return names;
  }

  // Runs f with the file size limit set to limit bytes (writes past it fail
  // with EFBIG), then restores the limit.
  template <class F>
  static int WithFileSizeLimit(rlim_t limit, F f) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process when a write passes the limit; ignored, it lets the
    // write fail with EFBIG.
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. A lowered hard limit could not be raised again without
    // privileges.
    small.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &small);
    int rc = f();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    return rc;
  }
};

TEST_F(AtomicFileTest, ReplaceWritesNewAndShorterContentWithoutLeftovers) {
  ASSERT_EQ(ReplaceFile("DATA.001", std::string(600, 'x')), 0);
  EXPECT_EQ(ReadText("DATA.001"), std::string(600, 'x'));
  // Shorter than the 600 bytes before it, so an old tail would show. The length is given because
  // the text starts with a NUL.
  ASSERT_EQ(ReplaceFile("DATA.001", std::string("\0\1\2", 3)), 0);
  EXPECT_EQ(ReadText("DATA.001"), std::string("\0\1\2", 3));
  EXPECT_EQ(Listing(), std::set<std::string>{"DATA.001"});
}

TEST_F(AtomicFileTest, ReplaceInSubdirectoryAndKeepsPermissions) {
  ASSERT_EQ(::mkdir("sub", 0755), 0);
  WriteText("sub/CONFIG.DAT", "old");
  // Neither 0600 nor the common 0644, so a new file that did not take over the old one's mode
  // would be noticed.
  ASSERT_EQ(::chmod("sub/CONFIG.DAT", 0640), 0);
  ASSERT_EQ(ReplaceFile("sub/CONFIG.DAT", "new"), 0);
  EXPECT_EQ(ReadText("sub/CONFIG.DAT"), "new");
  struct stat st {};
  ASSERT_EQ(::stat("sub/CONFIG.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing("sub"), std::set<std::string>{"CONFIG.DAT"});
}

TEST_F(AtomicFileTest, ReplaceFailuresLeaveTargetAndNoTemporaryFile) {
  EXPECT_EQ(ReplaceFile("missing/DATA.001", "x"), ENOENT);
  EXPECT_EQ(ReplaceFile("", "x"), ENOENT);

  ASSERT_EQ(::mkdir("DATA.002", 0755), 0);
  EXPECT_EQ(ReplaceFile("DATA.002", "x"), EISDIR);
  struct stat st {};
  ASSERT_EQ(::stat("DATA.002", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  // A write that fails half way (file size limit) leaves the old file whole.
  WriteText("DATA.003", "old contents");
  int rc = WithFileSizeLimit(4, [] { return ReplaceFile("DATA.003", std::string(100, 'n')); });
  EXPECT_EQ(rc, EFBIG);
  EXPECT_EQ(ReadText("DATA.003"), "old contents");
  EXPECT_EQ(Listing(), (std::set<std::string>{"DATA.002", "DATA.003"}));
}

TEST_F(AtomicFileTest, AppendCreatesThenAppends) {
  // The caller supplies the line end; none is added.
  ASSERT_EQ(AppendLineSynced("ALARM.LOG", "one\r\n"), 0);
  ASSERT_EQ(AppendLineSynced("ALARM.LOG", "two\r\n"), 0);
  EXPECT_EQ(ReadText("ALARM.LOG"), "one\r\ntwo\r\n");
}

TEST_F(AtomicFileTest, AppendReportsErrno) {
  EXPECT_EQ(AppendLineSynced("missing/ALARM.LOG", "x"), ENOENT);
  ASSERT_EQ(::mkdir("ALARM.LOG", 0755), 0);
  EXPECT_EQ(AppendLineSynced("ALARM.LOG", "x"), EISDIR);
  // A line that cannot be written whole is reported, not passed as success.
  WriteText("FULL.LOG", "12");
  // Two bytes are there already, so a limit of 4 leaves room for part of the line, and a limit of
  // 2 for none of it.
  EXPECT_NE(WithFileSizeLimit(4, [] { return AppendLineSynced("FULL.LOG", "abcdef"); }), 0);
  EXPECT_NE(WithFileSizeLimit(2, [] { return AppendLineSynced("FULL.LOG", "abcdef"); }), 0);
}

}  // namespace
}  // namespace vtx
