// make run, as a newcomer's first command: it installs what building needs
// and builds the programs, not the tests or what only they and the
// benchmarks use.
#include <gtest/gtest.h>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace vtx::test {
namespace {

TEST(MakeRun, NeedsOnlyTheBuildPackagesAndBuildsOnlyThePrograms) {
  TempDirectory dir;
  const CommandResult r =
      RunCommand("make -n -C " + ShellQuote(VTX_SOURCE_DIR) + " run BUILD=" + ShellQuote(dir.PathOf("build")));
  ASSERT_EQ(r.Status, 0) << r.Output;
  for (const char* testOnly :
       {"libgtest", "xvfb", "xterm", "xdotool", "ser2net", "socat", "libbenchmark", "htop", "sox", "tmux", "lintian"})
    EXPECT_EQ(r.Output.find(testOnly), std::string::npos) << testOnly << " in\n" << r.Output;
  EXPECT_NE(r.Output.find("--target vtx vtx-sim"), std::string::npos) << r.Output;
  EXPECT_EQ(r.Output.find("vtx_tests"), std::string::npos) << r.Output;
}

}  // namespace
}  // namespace vtx::test
