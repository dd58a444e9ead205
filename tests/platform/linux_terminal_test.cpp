// The terminal check made before anything is drawn: a type that cannot
// place the cursor, or one not known at all, is refused with a reason.
#include "platform/terminal/linux_terminal.h"

#include <stdlib.h>

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace vtx {
namespace {

// One row of the table below. Term keeps two cases apart that a plain string could not: "unset"
// removes TERM, "empty" sets it to "", and both must give "no terminal type".
struct TermCase {
  const char* Name;
  std::optional<std::string> Term;  // nullopt: TERM not set
  const char* ReasonPart;           // nullptr: accepted
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.Name; }

class TerminalType : public ::testing::TestWithParam<TermCase> {
 protected:
  // TERM belongs to the whole process, so its value is kept before a case changes it. The copy
  // into a string matters: the pointer from getenv may no longer hold after setenv.
  void SetUp() override {
    if (const char* term = getenv("TERM")) saved_ = term;
  }
  // A TERM that was not set at the start is removed again, not left as "", so later tests find the
  // environment as it was.
  void TearDown() override {
    if (saved_) setenv("TERM", saved_->c_str(), 1);
    else unsetenv("TERM");
  }

 private:
  std::optional<std::string> saved_;
};

TEST_P(TerminalType, IsRefusedOnlyWhenItCannotRunAFullScreen) {
  const TermCase& c = GetParam();
  if (c.Term) setenv("TERM", c.Term->c_str(), 1);
  else unsetenv("TERM");
  const std::string problem = TerminalTypeProblem();
  if (c.ReasonPart == nullptr) {
    // An empty string is the answer for an accepted terminal.
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(c.ReasonPart), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line: " << problem;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, TerminalType,
    ::testing::Values(TermCase{"xterm256", "xterm-256color", nullptr}, TermCase{"tmux256", "tmux-256color", nullptr},
                      TermCase{"vt100", "vt100", nullptr}, TermCase{"dumb", "dumb", "\"dumb\" cannot place the cursor"},
                      TermCase{"unknown", "no-such-terminal-vtx", "\"no-such-terminal-vtx\" is not known"},
                      TermCase{"empty", "", "no terminal type"}, TermCase{"unset", std::nullopt, "no terminal type"}),
    [](const ::testing::TestParamInfo<TermCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
