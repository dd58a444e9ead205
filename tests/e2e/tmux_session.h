// Runs the real program in a detached tmux session (80 x 25, UTF-8) on its
// own tmux server, types into it and reads the screen back.
#pragma once

#include <string>
#include <vector>

namespace vtx::test {

class TmuxSession {
 public:
  // Starts command in directory dir with the extra environment settings.
  TmuxSession(const std::string& dir, const std::string& command, const std::vector<std::string>& env);
  ~TmuxSession();

  // tmux send-keys arguments, e.g. "Escape", "Enter", "y", "-l text".
  void Send(const std::string& keys);
  std::vector<std::string> Screen();
  // Waits (bounded, as a guard against a hang only) until text is on the
  // screen; returns false when it never came.
  bool WaitFor(const std::string& text, double guardSeconds = 60);
  // True once the program has ended (the pane shows its exit line).
  bool WaitForExit(int& status, double guardSeconds = 30);

 private:
  std::string Tmux(const std::string& args);
  std::string socket_;
};

// Runs a shell command and returns its standard output.
std::string RunCapture(const std::string& command);

// The simulator on a pseudo-terminal, for as long as the object lives.
class SimProcess {
 public:
  explicit SimProcess(const std::string& args = "");
  ~SimProcess();
  const std::string& Pty() const { return pty_; }

 private:
  int pid_ = -1;
  std::string pty_;
};

}  // namespace vtx::test
