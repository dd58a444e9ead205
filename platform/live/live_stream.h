// The JSON-lines stream: each line appended to a file, or written to a
// FIFO, by a thread of its own, so that neither a full disk nor a slow
// reader holds the program up. A failing write is a standing problem until
// a line is written again; the lines it lost are counted for the end. Lines are whole or absent: a file's failed
// append is cut back; a FIFO takes a line in one write of at most PIPE_BUF
// bytes or none of it. A FIFO that no one reads is skipped; one read
// slowly is waited for, lines held meanwhile (the oldest go when too many
// are held).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/live/outlet_thread.h"
#include "records/live_record.h"

namespace vtx {

class LiveStream {
 public:
  static constexpr std::size_t kHeldLines = 10080;
  // At the end, how long a slow FIFO reader is given for what is held.
  static constexpr double kEndSeconds = 2;

  LiveStream(std::string path, std::shared_ptr<OutletProblems> problems);
  // Writes what is held (a FIFO for at most kEndSeconds) and ends the thread.
  ~LiveStream();
  LiveStream(const LiveStream&) = delete;
  LiveStream& operator=(const LiveStream&) = delete;

  // Queues the event's JSON object as a line.
  void Append(const LiveEvent& event);
  // Queues one line (its line end is added).
  void Append(const std::string& line);
  // Waits up to seconds until every line so far is written or dropped
  // (tests); true when it is.
  bool WaitUntilWritten(double seconds);

 private:
  // The outlet's name among the problems.
  static constexpr const char* kOutlet = "Stream";
  // Done: written, or skipped for a FIFO no one reads; Lost: failed.
  enum class Outcome { Done, ReaderBusy, Lost };
  void Run();
  Outcome Write(const std::string& line);
  bool AppendToFile(int fd, const std::string& line);
  void Failed(const std::string& why);
  void Worked();

  const std::string path_;
  std::shared_ptr<OutletProblems> problems_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> held_;
  bool writing_ = false;
  bool quit_ = false;
  bool failing_ = false;   // the last write failed
  std::size_t lost_ = 0;   // lines that failed, were dropped or were held at the end
  bool dropping_ = false;  // held lines have been dropped and reported
  int fifo_ = -1;          // the FIFO's write end, kept open while it has a reader
  std::thread thread_;
};

}  // namespace vtx
