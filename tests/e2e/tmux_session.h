// Runs the real program in a detached tmux session (80 x 25, UTF-8) on its
// own tmux server, types into it and reads the screen back. The terminal type
// is xterm-256color, or the one VTX_E2E_TERM names (the tests run a second
// time under tmux's own type).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vtx::test {

using ScreenLines = std::vector<std::string>;

// Columns from..to (counted from 1, inclusive) of one captured line; the
// line is UTF-8 with one character per column, short lines are blank-padded.
std::string Columns(const std::string& line, int from, int to);

class TmuxSession {
 public:
  // Starts command in directory dir with the extra environment settings
  // ("NAME=value"), in a window of the given size. The VTX_* settings of the
  // calling process are not passed on: each test says what it wants.
  TmuxSession(const std::string& dir, const std::string& command, const std::vector<std::string>& env, int columns = 80,
              int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux send-keys key names, e.g. "Escape", "Enter", "y", "Down".
  void Send(const std::string& keys);
  // Types the text literally.
  void Type(const std::string& text);
  // Sends raw bytes, given as hex pairs ("1b 5b 34 7e").
  void SendBytes(const std::string& hexPairs);
  // Writes bytes to the pane's terminal, as the program's output: what tmux
  // then shows. A write of the program's is never cut by one of these.
  bool WriteToTerminal(const std::string& bytes);
  void Resize(int columns, int rows);

  ScreenLines Screen();
  // The screen with its attributes as escape sequences (capture-pane -e).
  std::string ScreenWithAttributes();
  // Row r of the screen (counted from 1), columns from..to.
  std::string Cells(int row, int from, int to);
  // True while the pane shows the alternate screen (a full-screen program).
  bool AlternateScreen();
  // A tmux format variable of the pane, e.g. "cursor_flag", "keypad_flag".
  std::string PaneFormat(const std::string& variable);

  // The pane's terminal settings (stty -g) now, and as they were just before
  // the program started.
  std::string TerminalSettings();
  std::string TerminalSettingsAtStart();
  // The pane's terminal settings in the readable form (stty -a).
  std::string TerminalSettingsReadable();
  // Bytes typed but not yet read by the program.
  int InputWaiting();

  // Waits (bounded, as a guard against a hang only) until the screen
  // satisfies the test; returns false when it never did.
  bool WaitUntil(const std::function<bool(const ScreenLines&)>& test, double guardSeconds = 30);
  bool WaitFor(const std::string& text, double guardSeconds = 30);
  // True once the program has ended (the pane shows its exit line).
  bool WaitForExit(int& status, double guardSeconds = 30);

  // The program's process id, 0 when it is not (or no longer) running.
  pid_t ProgramPid();

 private:
  std::string Tmux(const std::string& args);
  std::string PaneTty();
  std::string socketDir_;
  std::string socket_;
};

// Runs a shell command and returns its standard output.
std::string RunCapture(const std::string& command);

// The simulator on a pseudo-terminal, for as long as the object lives.
class SimProcess {
 public:
  explicit SimProcess(const std::string& args = "");
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  // Empty when the simulator did not start.
  const std::string& Pty() const { return pty_; }
  // Ends the simulator with the signal (SIGKILL: as if the adapter were
  // pulled) and waits for it.
  void Kill(int signal);

 private:
  pid_t pid_ = -1;
  std::string pty_;
};

// The value field the simulator (seed 1, as SimProcess starts it) answers to
// its nth reading request; the commands sent before it draw nothing from its
// generator.
std::string SimReadingField(int n);

// Another program holding a serial port: a child process that opens the
// device, takes its lock and sets its exclusive flag, as a second copy of
// the program would, until the object goes.
class PortHolder {
 public:
  explicit PortHolder(const std::string& path);
  ~PortHolder();
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  bool Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

// Success when nobody holds the device: it opens, its lock is free and its
// exclusive flag is off (asked of the device, so it holds for root too).
::testing::AssertionResult PortFree(const std::string& path);

// Writes one line to a simulator's control pipe.
bool TellSim(const std::string& controlPath, const std::string& line);

// The text of a whole file, empty when it cannot be read.
std::string ReadFile(const std::string& path);

// utime + stime of a process, in clock ticks.
long CpuTicks(pid_t pid);

}  // namespace vtx::test
