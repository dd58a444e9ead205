#include "platform/linux_waiter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>

#include "platform/linux_serial.h"
#include "platform/terminal_signals.h"
#include "platform/termination_signals.h"

namespace vtx {

void LinuxWaiter::Wait(double maxSeconds, bool watchSerial) {
  if (int sig = PendingTerminationSignal()) throw Terminated{sig};
  timespec started{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  pollfd fds[4];
  int n = 0;
  fds[n++] = {keyboardFd_, POLLIN, 0};
  if (const int signalFd = TerminationSignalFd(); signalFd >= 0) fds[n++] = {signalFd, POLLIN, 0};
  // A size change or a typed stop ends the wait: the terminal acts on it
  // when the pump next collects the keys.
  if (const int terminalFd = TerminalSignalFd(); terminalFd >= 0) fds[n++] = {terminalFd, POLLIN, 0};
  int serialFd = watchSerial ? serial_.PollFd() : -1;
  const int serialAt = n;
  if (serialFd >= 0) fds[n++] = {serialFd, POLLIN, 0};
  int timeout = maxSeconds < 0 ? -1 : static_cast<int>(std::ceil(maxSeconds / speed_ * 1000));
  int rc = poll(fds, static_cast<nfds_t>(n), timeout);
  if (rc < 0 && errno != EINTR) {
    // A poll that cannot work must not turn every wait into a spin.
    usleep(static_cast<useconds_t>(std::min(std::max(timeout, 0), 50) * 1000));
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
    int left = timeout;
    if (timeout >= 0) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      long spent = (now.tv_sec - started.tv_sec) * 1000L + (now.tv_nsec - started.tv_nsec) / 1000000L;
      left = static_cast<int>(std::max(0L, timeout - spent));
    }
    rc = poll(fds, static_cast<nfds_t>(serialAt), left);
    if (int sig = PendingTerminationSignal()) throw Terminated{sig};
    if (rc > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) throw Terminated{SIGHUP};
  }
}

}  // namespace vtx
