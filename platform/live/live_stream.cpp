#include "platform/live/live_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace vtx {

LiveStream::LiveStream(std::string path, std::shared_ptr<OutletProblems> problems)
    : path_(std::move(path)), problems_(std::move(problems)) {
  thread_ = StartOutletThread([this] { Run(); });
}

LiveStream::~LiveStream() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (fifo_ >= 0) close(fifo_);
  if (lost_ > 0)
    problems_->Undelivered(kOutlet, "Stream " + path_ + ": " + std::to_string(lost_) +
                                        (lost_ == 1 ? " line" : " lines") + " never written");
}

void LiveStream::Append(const LiveEvent& event) { Append(LiveEventJson(event)); }

void LiveStream::Append(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_.size() >= kHeldLines) {
      held_.pop_front();
      ++lost_;
      if (!dropping_) problems_->Report("Stream " + path_ + ": its reader is too slow, lines dropped");
      dropping_ = true;
    }
    held_.push_back(line + '\n');
  }
  changed_.notify_all();
}

bool LiveStream::WaitUntilWritten(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return held_.empty() && !writing_; });
}

void LiveStream::Run() {
  double endBy = -1;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || !held_.empty(); });
    if (held_.empty()) return;
    if (quit_ && endBy < 0) endBy = MonotonicSeconds() + kEndSeconds;
    const std::string line = held_.front();
    writing_ = true;
    lock.unlock();
    const Outcome outcome = Write(line);
    if (outcome == Outcome::ReaderBusy) {
      // The reader has not taken the lines before: wait until it has room,
      // a little at a time so that the end is not held up.
      WaitForFd(fifo_, POLLOUT, 0.25);
    }
    lock.lock();
    writing_ = false;
    if (outcome != Outcome::ReaderBusy) {
      if (outcome == Outcome::Lost) ++lost_;
      held_.pop_front();
      if (held_.size() < kHeldLines / 2) dropping_ = false;
    }
    if (endBy >= 0 && MonotonicSeconds() > endBy) {
      lost_ += held_.size();
      held_.clear();
    }
    changed_.notify_all();
  }
}

LiveStream::Outcome LiveStream::Write(const std::string& line) {
  if (fifo_ < 0) {
    const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
      // A FIFO that no one has open for reading: the line is skipped.
      if (errno == ENXIO) return Outcome::Done;
      Failed(std::strerror(errno));
      return Outcome::Lost;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode))) {
      close(fd);
      Failed("neither a file nor a FIFO");
      return Outcome::Lost;
    }
    if (S_ISREG(st.st_mode)) {
      // A file is opened for each line, so that one moved away by a log
      // rotation is followed by a new one.
      const bool written = AppendToFile(fd, line);
      close(fd);
      return written ? Outcome::Done : Outcome::Lost;
    }
    fifo_ = fd;
  }
  // Up to PIPE_BUF bytes go into a pipe whole or not at all; a line is far
  // shorter than that.
  static_assert(PIPE_BUF >= 512);
  const ssize_t n = write(fifo_, line.data(), line.size());
  if (n == static_cast<ssize_t>(line.size())) {
    Worked();
    return Outcome::Done;
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Outcome::ReaderBusy;
  // The reader has gone (EPIPE): the line is lost with it, and the next one
  // looks for a new reader.
  const bool failed = n < 0 && errno != EPIPE;
  if (failed) Failed(std::strerror(errno));
  close(fifo_);
  fifo_ = -1;
  return failed ? Outcome::Lost : Outcome::Done;
}

bool LiveStream::AppendToFile(int fd, const std::string& line) {
  struct stat st {};
  fstat(fd, &st);
  std::size_t done = 0;
  int error = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd, line.data() + done, line.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
  }
  if (error == 0) {
    Worked();
    return true;
  }
  // A line cut short is taken back off: the file holds whole lines only.
  if (done > 0) {
    const int cut = ftruncate(fd, st.st_size);
    (void)cut;  // nothing more can be done about a file that cannot be cut
  }
  Failed(std::strerror(error));
  return false;
}

void LiveStream::Failed(const std::string& why) {
  problems_->Fail(kOutlet, "Stream " + path_ + ": " + why);
  failing_ = true;
}

void LiveStream::Worked() {
  if (failing_) problems_->Clear(kOutlet, "Stream " + path_ + ": written again");
  failing_ = false;
}

}  // namespace vtx
