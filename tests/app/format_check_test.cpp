// make format and make format-check (scripts/format.sh) on a small tree of
// their own: the check changes nothing, names each file that formatting
// would change and fails; formatting leaves nothing for the check to name;
// a build folder is never touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace vtx::test {
namespace {

namespace fs = std::filesystem;

const char* const kFormatted = "int Twice(int x) { return 2 * x; }\n";
const char* const kUnformatted = "int  Twice( int x ){\nreturn 2*x;}\n";

// A file that cannot be opened reads as empty, which then differs from either text above.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates missing parent folders first. The stream is a temporary, so the file is flushed and
// closed before the script can look at it.
void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Both kinds of tree must give the same results, so the build folders have to be left out even
// where no .gitignore names them.
struct TreeCase {
  const char* Name;
  bool Git;  // a git checkout (the build folder ignored), or a plain copy
};
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.Name; }

class FormatCheck : public ::testing::TestWithParam<TreeCase> {};

TEST_P(FormatCheck, NamesWhatFormattingWouldChangeAndFormatsAllButTheBuildFolder) {
  if (RunCommand("command -v clang-format-14").Status != 0) GTEST_SKIP() << "clang-format-14 is not installed";
  TempDirectory dir;
  const std::string top = dir.PathOf("tree");
  fs::create_directories(top + "/scripts");
  // The copy is run without a folder argument or a change of directory, so only its own place in
  // the tree points it at these files and not at the real sources.
  fs::copy_file(std::string(VTX_SOURCE_DIR) + "/scripts/format.sh", top + "/scripts/format.sh");
  fs::copy_file(std::string(VTX_SOURCE_DIR) + "/.clang-format", top + "/.clang-format");
  Write(top + "/core/tidy.cpp", kFormatted);
  Write(top + "/core/untidy.cpp", kUnformatted);
  Write(top + "/ui/untidy.h", kUnformatted);
  Write(top + "/build/generated/untidy.cpp", kUnformatted);
  Write(top + "/build-sanitize/untidy.cpp", kUnformatted);
  if (GetParam().Git) {
    Write(top + "/.gitignore", "build/\nbuild-*/\n");
    const std::string git = "cd " + ShellQuote(top) + " && timeout 60 git ";
    // Only the tidy file is added. The untidy ones stay untracked, yet the check must still name
    // them.
    ASSERT_EQ(RunCommand(git + "init -q && " + git + "add core/tidy.cpp").Status, 0);
  }
  // Bounded: a check that hangs fails.
  const std::string script = "timeout 60 " + ShellQuote(top + "/scripts/format.sh");

  const CommandResult check = RunCommand(script + " --check");
  // Exactly 1, not just any failure: timeout ends a hanging script with 124.
  EXPECT_EQ(check.Status, 1) << check.Output;
  EXPECT_NE(check.Output.find("not formatted: core/untidy.cpp\n"), std::string::npos) << check.Output;
  EXPECT_NE(check.Output.find("not formatted: ui/untidy.h\n"), std::string::npos) << check.Output;
  EXPECT_EQ(check.Output.find("not formatted: core/tidy.cpp"), std::string::npos) << check.Output;
  // No path under build or build-sanitize may be named, although both hold an untidy file.
  EXPECT_EQ(check.Output.find("build"), std::string::npos) << check.Output;
  // Read before the formatting run below, which would hide a check that had rewritten the file.
  EXPECT_EQ(Slurp(top + "/core/untidy.cpp"), kUnformatted);

  const CommandResult format = RunCommand(script);
  EXPECT_EQ(format.Status, 0) << format.Output;
  EXPECT_EQ(Slurp(top + "/core/untidy.cpp"), kFormatted);
  EXPECT_EQ(Slurp(top + "/core/tidy.cpp"), kFormatted);
  EXPECT_EQ(Slurp(top + "/build/generated/untidy.cpp"), kUnformatted);
  EXPECT_EQ(Slurp(top + "/build-sanitize/untidy.cpp"), kUnformatted);
  // A second check shows that the formatter's own result satisfies it: status 0 and no output at
  // all.
  const CommandResult again = RunCommand(script + " --check");
  EXPECT_EQ(again.Status, 0) << again.Output;
  EXPECT_EQ(again.Output, "");
}

INSTANTIATE_TEST_SUITE_P(Trees, FormatCheck,
                         ::testing::Values(TreeCase{"GitCheckout", true}, TreeCase{"PlainCopy", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx::test
