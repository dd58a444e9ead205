// What the live outlets share: the box their threads put failures in for
// the screens, a thread that takes no signal (signals stay with the
// program's own thread, where the terminal and the shell handle them), and
// the monotonic clock their waits are measured on.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vtx {

class OutletProblems {
 public:
  // Adds a line (cut to 78 characters).
  void Report(std::string text);
  std::vector<std::string> Take();

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A thread with every signal blocked.
std::thread StartOutletThread(std::function<void()> body);

// Seconds on the monotonic clock.
double MonotonicSeconds();

// Waits until fd is ready for events or seconds have passed (< 0: no
// limit); the poll() revents, 0 on a time-out.
int WaitForFd(int fd, short events, double seconds);

}  // namespace vtx
