// The programs build without GoogleTest: the tests stand behind
// BUILD_TESTING, which is off where GoogleTest is not found.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace vtx::test {
namespace {

TEST(BuildWithoutTests, ConfiguresTheProgramsAloneWhenGoogleTestIsMissing) {
  TempDirectory dir;
  const CommandResult r = RunCommand("cmake -S " + ShellQuote(VTX_SOURCE_DIR) + " -B " + ShellQuote(dir.PathOf("b")) +
                                     " -G 'Unix Makefiles' -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1");
  ASSERT_EQ(r.Status, 0) << r.Output;
  const CommandResult targets = RunCommand("cmake --build " + ShellQuote(dir.PathOf("b")) + " --target help");
  ASSERT_EQ(targets.Status, 0) << targets.Output;
  EXPECT_NE(targets.Output.find("... vtx\n"), std::string::npos) << targets.Output;
  EXPECT_NE(targets.Output.find("... vtx-sim\n"), std::string::npos) << targets.Output;
  EXPECT_EQ(targets.Output.find("vtx_tests"), std::string::npos) << targets.Output;
}

}  // namespace
}  // namespace vtx::test
