// The built program on a pseudo-terminal of the test's own, with nothing
// between them: what the test writes reaches the program's terminal in one
// write, as keys typed fast, pasted, or passed on together by tmux or ssh
// arrive. The terminal type is xterm-256color, or the one VTX_E2E_TERM names.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vtx::test {

class PtyProgram {
 public:
  // Starts program in folder dir on a terminal of the given size, with the
  // extra environment settings ("NAME=value"); the VTX_* settings of the
  // calling process are not passed on.
  PtyProgram(const std::string& dir, const std::string& program, const std::vector<std::string>& env, int columns = 80,
             int rows = 25);
  // Ends the program (SIGKILL) if it still runs.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  // The bytes, in one write to the terminal.
  bool Write(const std::string& bytes);
  // Reads what the program sends until text has come since the last call
  // that found its text; false when the guard (against a hang only) passed.
  bool WaitForOutput(const std::string& text, double guardSeconds = 30);
  // True once the program has ended, with its exit status (-1: killed by a
  // signal); false when the guard passed first.
  bool WaitForExit(int& status, double guardSeconds = 30);
  // Everything the program has sent so far.
  const std::string& Output() const { return output_; }

 private:
  // Reads what has come, waiting up to waitMs for the first of it.
  void ReadOutput(int waitMs);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
  std::size_t seen_ = 0;  // output_ before here was searched already
  bool exited_ = false;
  int status_ = -1;
};

}  // namespace vtx::test
