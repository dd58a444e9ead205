// The terminal's signals, each in a child process of its own (they are the
// process's handlers): a size change and a typed stop are noted and wake the
// waiter's pipe, and a stop stops the program until it is continued.
#include "platform/terminal/terminal_signals.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

namespace vtx {
namespace {

bool PipeReadable() {
  pollfd fd{TerminalSignalFd(), POLLIN, 0};
  return poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN);
}

// Runs body in a child in a process group of its own (a group whose parent
// is outside it, so a stop is not discarded as in an orphaned group); the
// child's exit status is body's.
template <typename Body>
pid_t InChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    std::_Exit(body());
  }
  return pid;
}

TEST(TerminalSignals, ASizeChangeIsNotedOnceAndWakesThePipe) {
  const pid_t pid = InChild([] {
    InstallTerminalSignals();
    if (TakeResize() || PipeReadable()) return 1;
    raise(SIGWINCH);
    if (!PipeReadable()) return 2;
    if (!TakeResize()) return 3;
    if (PipeReadable() || TakeResize()) return 4;  // taken: the pipe is empty and the note gone
    return 0;
  });
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalSignals, ATypedStopStopsOnlyWhenAskedAndGoesOnWhenContinued) {
  const pid_t pid = InChild([] {
    InstallTerminalSignals();
    raise(SIGTSTP);  // caught: noted, not stopped
    if (!PipeReadable() || !TakeStop()) return 1;
    StopAsAsked();  // stopped here until the parent continues it
    if (TakeStop()) return 2;
    raise(SIGTSTP);  // caught again after the stop
    return TakeStop() ? 0 : 3;
  });
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the child was not stopped";
  kill(pid, SIGCONT);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalSignals, AStopIgnoredWhenTheProgramStartedStaysIgnored) {
  const pid_t pid = InChild([] {
    signal(SIGTSTP, SIG_IGN);
    InstallTerminalSignals();
    raise(SIGTSTP);
    struct sigaction now {};
    sigaction(SIGTSTP, nullptr, &now);
    return now.sa_handler == SIG_IGN && !TakeStop() ? 0 : 1;
  });
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vtx
