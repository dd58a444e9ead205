// The alarm command: VTX_ALARM_COMMAND run by /bin/sh -c at each alarm rise
// and fall, with the event's variables added to its environment (never to
// its text), its input and output on /dev/null, in a session of its own so
// that it can neither reach the terminal nor be stopped by it. A thread of
// its own waits for each run: one that fails is reported, one still
// running after the time limit is ended, its whole process group with it.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/outlet_thread.h"

namespace vtx {

class AlarmCommand {
 public:
  static constexpr double kTimeLimitSeconds = 30;
  // After the time limit, how long a command asked to end (SIGTERM) has
  // before it is killed.
  static constexpr double kGraceSeconds = 2;
  // At the program's end, how long running commands are given.
  static constexpr double kEndSeconds = 3;

  AlarmCommand(std::string command, std::shared_ptr<OutletProblems> problems,
               double timeLimitSeconds = kTimeLimitSeconds);
  // Gives running commands up to kEndSeconds, then ends them.
  ~AlarmCommand();
  AlarmCommand(const AlarmCommand&) = delete;
  AlarmCommand& operator=(const AlarmCommand&) = delete;

  // Starts one run with these variables in its environment.
  void Run(const std::vector<std::pair<std::string, std::string>>& variables);
  // Waits until every run so far has ended (tests).
  void WaitUntilIdle();

 private:
  struct Job {
    pid_t Pid = -1;
    int PidFd = -1;       // -1 where the kernel gives none: then polled
    double Deadline = 0;  // when it is asked to end, then killed
    bool Asked = false;   // SIGTERM sent
  };
  void Watch();
  void Reap(Job& job);

  const std::string command_;
  std::shared_ptr<OutletProblems> problems_;
  const double limit_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<Job> jobs_;
  bool quit_ = false;
  bool ending_ = false;  // the watcher has seen the end: runs still going are ended
  int wake_ = -1;  // an eventfd: a new job or the end
  std::thread thread_;
};

}  // namespace vtx
