/*
 * Turns SIGWINCH and SIGTSTP into flags plus a byte in a pipe, so that a poll() on the pipe wakes
 * and the flags tell which signal came. InstallTerminalSignals has to run before there is a pipe
 * to wait on. TakeResize and TakeStop share that pipe: either one empties it for both signals, so
 * after a wake both need asking.
 */
#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vtx {

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t stopAsked = 0;
bool stopCaught = false;

void Wake() {
  if (signalPipe[1] < 0) return;
  char c = 0;
  ssize_t ignored = write(signalPipe[1], &c, 1);
  (void)ignored;
}

void OnTerminalSignal(int sig) {
  // write() in Wake may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  if (sig == SIGWINCH) resized = 1;
  if (sig == SIGTSTP) stopAsked = 1;
  Wake();
  errno = saved;
}

void Catch(int sig) {
  struct sigaction sa {};
  sa.sa_handler = OnTerminalSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void DrainPipe() {
  if (signalPipe[0] < 0) return;
  char drain[64];
  // The read end is non-blocking, so an empty pipe ends the loop with -1 instead of waiting.
  while (read(signalPipe[0], drain, sizeof drain) > 0) {
  }
}

}  // namespace

void InstallTerminalSignals() {
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) signalPipe[0] = signalPipe[1] = -1;
  Catch(SIGWINCH);
  struct sigaction before {};
  sigaction(SIGTSTP, nullptr, &before);
  // On a second call the handler found is OnTerminalSignal, not SIG_DFL; stopCaught remembers that
  // the stop was taken over.
  if (stopCaught || before.sa_handler == SIG_DFL) {
    stopCaught = true;
    Catch(SIGTSTP);
  }
}

bool TakeResize() {
  DrainPipe();
  const bool was = resized != 0;
  resized = 0;
  return was;
}

bool TakeStop() {
  DrainPipe();
  const bool was = stopAsked != 0;
  stopAsked = 0;
  return was;
}

void StopAsAsked() {
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Continued: the stop is caught again for the next time.
  Catch(SIGTSTP);
}

int TerminalSignalFd() { return signalPipe[0]; }

}  // namespace vtx
