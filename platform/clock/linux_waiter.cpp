#include "platform/clock/linux_waiter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>

#include "platform/serial/linux_serial.h"
#include "platform/terminal/linux_terminal.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/process/termination_signals.h"

namespace vtx {

namespace {

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Sleeps in ppoll() for at most maxSeconds (negative: until input).
int PollFor(pollfd* fds, int count, double maxSeconds) {
  timespec timeout = PollTimeout(maxSeconds);
  return ppoll(fds, static_cast<nfds_t>(count), maxSeconds < 0 ? nullptr : &timeout, nullptr);
}

}  // namespace

timespec PollTimeout(double seconds) {
  const double micros = std::ceil(std::max(seconds, 0.0) * 1e6);
  timespec t{};
  t.tv_sec = static_cast<time_t>(micros / 1e6);
  t.tv_nsec = static_cast<long>(micros - static_cast<double>(t.tv_sec) * 1e6) * 1000;
  return t;
}

void LinuxWaiter::Wait(double maxSeconds, bool watchSerial) {
  if (int sig = PendingTerminationSignal()) throw Terminated{sig};
  const double started = MonotonicSeconds();
  pollfd fds[5];
  int n = 0;
  fds[n++] = {keyboardFd_, POLLIN, 0};
  if (const int signalFd = TerminationSignalFd(); signalFd >= 0) fds[n++] = {signalFd, POLLIN, 0};
  // A size change or a typed stop ends the wait: the terminal acts on it
  // when the pump next collects the keys.
  if (const int terminalFd = TerminalSignalFd(); terminalFd >= 0) fds[n++] = {terminalFd, POLLIN, 0};
  if (const int outputFd = terminal_ != nullptr ? terminal_->PendingOutputFd() : -1; outputFd >= 0)
    fds[n++] = {outputFd, POLLOUT, 0};
  int serialFd = watchSerial ? serial_.PollFd() : -1;
  const int serialAt = n;
  if (serialFd >= 0) fds[n++] = {serialFd, POLLIN, 0};
  int rc = PollFor(fds, n, maxSeconds);
  if (rc < 0 && errno != EINTR) {
    // A poll that cannot work must not turn every wait into a spin.
    usleep(static_cast<useconds_t>(std::min(std::max(maxSeconds, 0.0), 0.05) * 1e6));
  }
  if (int sig = PendingTerminationSignal()) throw Terminated{sig};
  // The terminal went away: end as if it had hung up.
  if (rc > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) throw Terminated{SIGHUP};
  // A serial device that hung up (a cable pulled, the far end gone) reports
  // itself ready, with or without POLLIN, on every poll from now on: it is
  // no longer watched, and this wait sleeps out its time on the keyboard.
  if (rc > 0 && serialFd >= 0 && (fds[serialAt].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    serial_.StopWatching();
    bool keyArrived = false;
    for (int i = 0; i < serialAt; ++i) keyArrived = keyArrived || fds[i].revents != 0;
    if (keyArrived) return;
    const double left = maxSeconds < 0 ? -1 : std::max(0.0, maxSeconds - (MonotonicSeconds() - started));
    rc = PollFor(fds, serialAt, left);
    if (int sig = PendingTerminationSignal()) throw Terminated{sig};
    if (rc > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) throw Terminated{SIGHUP};
  }
}

}  // namespace vtx
