// Every registered test carries exactly one of the labels fast, e2e and
// slow, the one its name calls for: ctest -L picks each set whole, and the
// three together are every test.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/support/run_command.h"

namespace vtx::test {
namespace {

// The names ctest -N lists for these arguments in the build folder.
std::set<std::string> Listed(const std::string& args) {
  const CommandResult r = RunCommandStdout("timeout 60 ctest --test-dir " + ShellQuote(VTX_BINARY_DIR) + " -N " + args);
  EXPECT_EQ(r.Status, 0) << r.Output;
  std::set<std::string> names;
  std::istringstream lines(r.Output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(": ");
    if (line.find("Test") == std::string::npos || line.find('#') == std::string::npos || at == std::string::npos)
      continue;
    names.insert(line.substr(at + 2));
  }
  return names;
}

bool Slow(const std::string& name) { return name.rfind("Slow", 0) == 0 || name.rfind("Killed", 0) == 0; }
bool EndToEnd(const std::string& name) { return name.find("E2eTest") != std::string::npos; }

TEST(TestLabels, EveryTestHasTheOneLabelItsNameCallsFor) {
  const std::set<std::string> all = Listed("");
  const std::set<std::string> fast = Listed("-L '^fast$'");
  const std::set<std::string> e2e = Listed("-L '^e2e$'");
  const std::set<std::string> slow = Listed("-L '^slow$'");
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(fast.size() + e2e.size() + slow.size(), all.size());
  for (const std::string& name : all) {
    const int labels = static_cast<int>(fast.count(name) + e2e.count(name) + slow.count(name));
    EXPECT_EQ(labels, 1) << name;
    const std::set<std::string>& expected = Slow(name) ? slow : EndToEnd(name) ? e2e : fast;
    EXPECT_TRUE(expected.count(name)) << name;
  }
  // Each set holds something: the labels are not merely absent.
  EXPECT_TRUE(fast.count("TestLabels.EveryTestHasTheOneLabelItsNameCallsFor"));
  EXPECT_FALSE(e2e.empty());
  EXPECT_FALSE(slow.empty());
}

}  // namespace
}  // namespace vtx::test
