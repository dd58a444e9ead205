/*
 * Collects the outlets' failures under one mutex, and supplies the thread start, clock and
 * descriptor wait the outlets run on. A failure goes into history_ for Summary and also into news_
 * or standing_ for Take; Clear moves an outlet from standing to a line of news.
 */
#include "platform/live/outlet_thread.h"

#include "util/word_fit.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace vtx {

// Takes no lock itself: Report and Fail call it with mutex_ held, and locking again would
// deadlock.
void OutletProblems::Remember(const std::string& text) {
  if (std::find(history_.begin(), history_.end(), text) == history_.end()) history_.push_back(text);
}

void OutletProblems::Report(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  Remember(text);
  news_.push_back(std::move(text));
}

void OutletProblems::Fail(const std::string& outlet, std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  Remember(text);
  // An outlet already failing keeps its place in the order; only its text changes.
  if (!standing_.count(outlet)) standingOrder_.push_back(outlet);
  standing_[outlet] = std::move(text);
}

void OutletProblems::Clear(const std::string& outlet, std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An outlet that was not failing adds no news, so Clear may be called after every success. Past
  // this point the name is in standingOrder_ too, as both change together.
  if (!standing_.erase(outlet)) return;
  standingOrder_.erase(std::find(standingOrder_.begin(), standingOrder_.end(), outlet));
  news_.push_back(std::move(text));
}

bool OutletProblems::Failing(const std::string& outlet) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return standing_.count(outlet) > 0;
}

void OutletProblems::Undelivered(const std::string& outlet, std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!undelivered_.count(outlet)) undeliveredOrder_.push_back(outlet);
  undelivered_[outlet] = std::move(text);
}

std::vector<std::string> OutletProblems::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> taken;
  for (const std::string& line : news_) taken.push_back(FitToWidth(line, kProblemWidth));
  // News is shown once; standing problems stay for the next call.
  news_.clear();
  for (const std::string& outlet : standingOrder_) taken.push_back(FitToWidth(standing_.at(outlet), kProblemWidth));
  return taken;
}

std::vector<std::string> OutletProblems::Summary() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> lines = history_;
  for (const std::string& outlet : undeliveredOrder_) lines.push_back(undelivered_.at(outlet));
  return lines;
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
  // The deadline is fixed once, so a wait restarted after a signal does not begin its time anew.
  const double until = MonotonicSeconds() + seconds;
  for (;;) {
    int timeout = -1;
    // Rounded up to whole milliseconds: 0.4 ms left becomes 1, where 0 would end the wait early.
    if (seconds >= 0) timeout = static_cast<int>(std::ceil(std::max(0.0, until - MonotonicSeconds()) * 1000));
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, timeout);
    if (n > 0) return p.revents;
    if (n == 0) return 0;
    // A failure of poll itself looks to the caller like an error on the descriptor.
    if (errno != EINTR) return POLLERR;
  }
}

}  // namespace vtx
