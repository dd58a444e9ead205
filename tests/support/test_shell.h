// The command interpreter of the tests: nothing is run. Each visit is
// recorded with the screen the program showed as it left, and a test can
// make the interpreter fail to start or do something while the user is
// "away" (change files, advance the clock).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/display_grid.h"
#include "platform/process/shell.h"
#include "tests/support/virtual_host.h"

namespace vtx::test {

class TestShell : public Shell {
 public:
  explicit TestShell(VirtualHost& host) : host_(host) {}

  struct Visit {
    std::string Banner;
    DisplayGrid ScreenShown;  // the last screen presented before the visit
  };

  // From now on the interpreter fails to start with this error number.
  void FailToStart(ErrorNumber errorNumber) { failWith_ = errorNumber; }
  // Runs during each visit, as the user's work in the interpreter.
  void WhileAway(std::function<void()> work) { whileAway_ = std::move(work); }
  const std::vector<Visit>& Visits() const { return visits_; }

  ShellRun Run(const std::string& banner) override {
    visits_.push_back({banner, host_.LastGrid()});
    ShellRun run{"TESTSHELL", !failWith_, failWith_};
    if (run.Started && whileAway_) whileAway_();
    return run;
  }

 private:
  VirtualHost& host_;
  ErrorNumber failWith_;
  std::function<void()> whileAway_;
  std::vector<Visit> visits_;
};

}  // namespace vtx::test
