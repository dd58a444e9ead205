/*
 * Gives the outlet threads a locked list of problem lines, a start with signals blocked, and waits
 * timed on the monotonic clock.
 */
#include "platform/outlet_thread.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <algorithm>
#include <cmath>

namespace vtx {

void OutletProblems::Report(std::string text) {
  if (text.size() > 78) text.resize(78);
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(std::move(text));
}

// The swap empties the list under the lock, so each line is handed out once, oldest first.
std::vector<std::string> OutletProblems::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> taken;
  taken.swap(lines_);
  return taken;
}

std::thread StartOutletThread(std::function<void()> body) {
  // A new thread starts with its creator's mask: block everything around
  // the creation, then put the creator's mask back.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  std::thread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

int WaitForFd(int fd, short events, double seconds) {
  // The deadline is fixed once, so a poll interrupted by a signal resumes with only the time left.
  const double until = MonotonicSeconds() + seconds;
  for (;;) {
    int timeout = -1;
    // Rounded up, so 0.0004 s left waits 1 ms instead of timing out early; a passed deadline still
    // polls once with 0.
    if (seconds >= 0) timeout = static_cast<int>(std::ceil(std::max(0.0, until - MonotonicSeconds()) * 1000));
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, timeout);
    if (n > 0) return p.revents;
    if (n == 0) return 0;
    if (errno != EINTR) return POLLERR;
  }
}

}  // namespace vtx
