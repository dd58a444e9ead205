// Running the command interpreter: the terminal handed over and taken back,
// the interpreter spawned in the program's process group with the signal
// settings a fresh program expects, and the one blocking wait of the
// program.
#include "platform/process/linux_shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/error_numbers.h"
#include "platform/terminal/terminal_strings.h"
#include "platform/process/termination_signals.h"

extern char** environ;

namespace vtx {

namespace {

// Terminal signals that would otherwise hit the program along with the
// interpreter (they share a process group): Ctrl-C at the prompt must not
// end the program behind it, Ctrl-Z must not stop it.
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The terminal's clear-screen sequence, from the entry TERM names.
std::string ClearSequence() {
  const char* term = std::getenv("TERM");
  std::optional<TerminalStrings> strings = LoadTerminalStrings(term != nullptr ? term : "");
  return strings ? strings->Clear : std::string();
}

// Gives the terminal's foreground back to the program's process group when
// an interpreter took it and did not return it.
void TakeBackForeground(int fd, pid_t foregroundBefore) {
  if (foregroundBefore != getpgrp() || tcgetpgrp(fd) == foregroundBefore) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);  // a background group may not set it unasked
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(fd, foregroundBefore);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int Spawn(const std::string& program, pid_t& pid) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : kKeyboardSignals) sigaddset(&defaults, sig);
  for (int sig : {SIGPIPE, SIGTTIN, SIGTTOU}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  int err = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return err;
}

// Waits for the interpreter to end. This is the one wait of the program that
// blocks outside the event pump: while the user is in the interpreter the
// program has nothing to do (no port is open, no key is for it), and the
// terminal belongs to the interpreter. An interpreter stopped by a signal is
// continued, so the terminal is never left to a stopped program. A request
// to end the program (SIGTERM, or SIGHUP from a closed terminal window) is
// passed on to the interpreter, which would otherwise keep the program
// waiting behind it for as long as nobody types EXIT.
void WaitForEnd(pid_t pid) {
  bool passedOn = false;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) {
      if (int sig = PendingTerminationSignal(); sig != 0 && !passedOn) {
        kill(pid, sig);
        kill(pid, SIGCONT);
        passedOn = true;
      }
      continue;
    }
    if (r < 0) return;
    if (WIFSTOPPED(status)) {
      kill(pid, SIGCONT);
      continue;
    }
    return;
  }
}

}  // namespace

ShellRun LinuxShell::Run(const std::string& banner) {
  ShellRun run;
  run.Program = ShellProgram(std::getenv("COMSPEC"), std::getenv("SHELL"));

  display_.Suspend();
  WriteAll(terminalFd_, ClearSequence() + banner + "\r\n");

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved[std::size(kKeyboardSignals)];
  for (std::size_t i = 0; i < std::size(kKeyboardSignals); ++i) sigaction(kKeyboardSignals[i], &ignore, &saved[i]);
  const bool isTerminal = isatty(terminalFd_) != 0;
  const pid_t foregroundBefore = isTerminal ? tcgetpgrp(terminalFd_) : -1;

  pid_t pid = -1;
  if (int err = Spawn(run.Program, pid); err != 0) {
    run.Error = ErrorNumberFromErrno(err);
  } else {
    run.Started = true;
    WaitForEnd(pid);
  }

  if (isTerminal) TakeBackForeground(terminalFd_, foregroundBefore);
  for (std::size_t i = 0; i < std::size(kKeyboardSignals); ++i) sigaction(kKeyboardSignals[i], &saved[i], nullptr);
  display_.Resume();
  return run;
}

}  // namespace vtx
