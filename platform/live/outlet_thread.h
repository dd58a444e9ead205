// What the live outlets share: the box their threads put failures in for
// the screens and for the end, a thread that takes no signal (signals stay
// with the program's own thread, where the terminal and the shell handle
// them), and the monotonic clock their waits are measured on.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vtx {

// The message line's room for an outlet's problem.
constexpr std::size_t kProblemWidth = 78;

// An outlet's failures. A standing one (a broker that refuses the login, a
// disk that is full) is shown at every reading until the outlet works
// again, which is then said once; a passing one (a command that failed) is
// shown at the next reading. At the end every problem of the run is listed
// whole, with what each outlet never delivered.
class OutletProblems {
 public:
  // A passing failure.
  void Report(std::string text);
  // outlet (its name, e.g. "MQTT") is failing, for the reason text; a new
  // reason replaces the old one.
  void Fail(const std::string& outlet, std::string text);
  // outlet works again: said once, if it was failing.
  void Clear(const std::string& outlet, std::string text);
  bool Failing(const std::string& outlet) const;
  // What outlet never delivered, for the end: "12 messages never reached
  // the broker"; a later call replaces the earlier one.
  void Undelivered(const std::string& outlet, std::string text);

  // The lines to show now, each fitted to kProblemWidth: the passing
  // failures and recoveries since the last call, oldest first, then every
  // standing problem.
  std::vector<std::string> Take();
  // Every problem of the run, whole, in the order each first came, each
  // once; then what was never delivered.
  std::vector<std::string> Summary() const;

 private:
  void Remember(const std::string& text);
  mutable std::mutex mutex_;
  std::vector<std::string> news_;                   // passing failures, recoveries
  std::map<std::string, std::string> standing_;     // by outlet
  std::vector<std::string> standingOrder_;          // the outlets failing, in order
  std::vector<std::string> history_;                // every problem once, in order
  std::map<std::string, std::string> undelivered_;  // by outlet
  std::vector<std::string> undeliveredOrder_;
};

// A thread with every signal blocked.
std::thread StartOutletThread(std::function<void()> body);

// Seconds on the monotonic clock.
double MonotonicSeconds();

// Waits until fd is ready for events or seconds have passed (< 0: no
// limit); the poll() revents, 0 on a time-out.
int WaitForFd(int fd, short events, double seconds);

}  // namespace vtx
