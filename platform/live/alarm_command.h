// The alarm command: VTX_ALARM_COMMAND run by /bin/sh -c at each alarm rise
// and fall, with the event's variables added to its environment (never to
// its text), its input and output on /dev/null, in a session of its own so
// that it can neither reach the terminal nor be stopped by it. A thread of
// its own waits for each run: one that fails is reported, one still
// running after the time limit is ended, its whole process group with it.
// A run lasts as long as its process group: what the shell left running in
// the background is ended at the time limit and at the program's end like
// the shell itself (a child that made a session of its own is its own
// affair). One run of each event kind (VTX_EVENT) at a time: an event that
// finds the run of its kind still going is not run, and that is reported,
// so that a command that hangs cannot pile up runs.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/live/outlet_thread.h"
#include "records/live_record.h"

namespace vtx {

using AlarmVariables = std::vector<std::pair<std::string, std::string>>;

// An alarm event's environment for the command: VTX_EVENT ("rise" or
// "fall"), VTX_VALUE (the reading, or for a status its note), VTX_UNIT,
// VTX_TIME, VTX_LEVEL (in the reading's digits, so that the two compare as
// texts), VTX_FILE (empty for none).
AlarmVariables AlarmCommandVariables(const LiveEvent& event);

class AlarmCommand {
 public:
  static constexpr double kTimeLimitSeconds = 30;
  // After the time limit, how long a command asked to end (SIGTERM) has
  // before it is killed.
  static constexpr double kGraceSeconds = 2;
  // At the program's end, how long running commands are given.
  static constexpr double kEndSeconds = 3;

  AlarmCommand(std::string command, std::shared_ptr<OutletProblems> problems,
               double timeLimitSeconds = kTimeLimitSeconds, double endSeconds = kEndSeconds);
  // Gives running commands up to kEndSeconds, then ends them.
  ~AlarmCommand();
  AlarmCommand(const AlarmCommand&) = delete;
  AlarmCommand& operator=(const AlarmCommand&) = delete;

  // Starts one run for an alarm event, with its variables.
  void Run(const LiveEvent& event);
  // Starts one run with these variables in its environment, unless the run
  // of the same VTX_EVENT is still going.
  void Run(const AlarmVariables& variables);
  // Waits until every run so far has ended, at most seconds; whether they
  // all did (tests).
  bool WaitUntilIdle(double seconds);

 private:
  struct Job {
    pid_t Pid = -1;           // the shell, leader of the run's process group
    int PidFd = -1;           // -1 where the kernel gives none: then polled
    double Deadline = 0;      // when it is asked to end, then killed
    bool Asked = false;       // SIGTERM sent
    bool Killed = false;      // SIGKILL sent
    bool ShellEnded = false;  // reaped; its group may live on
    bool Done = false;        // nothing of the run is left
    std::string Event;        // its VTX_EVENT
  };
  void Watch();
  void Reap(Job& job);
  void ReportEnded();

  const std::string command_;
  std::shared_ptr<OutletProblems> problems_;
  const double limit_;
  const double endSeconds_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<Job> jobs_;
  bool quit_ = false;
  bool ending_ = false;  // the watcher has seen the end: runs still going are ended
  int wake_ = -1;        // an eventfd: a new job or the end
  std::thread thread_;
};

}  // namespace vtx
