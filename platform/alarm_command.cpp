/*
 * Starts shell commands without waiting for them and follows each to its end on a watcher thread.
 * Run spawns the command, adds a job to the list under the mutex and wakes the watcher through an
 * eventfd. Watch sleeps in poll until a wake-up, a process exit or the nearest deadline, then has
 * Reap collect what has finished and signals what is overdue. The destructor sets the quit flag
 * and joins the watcher, which returns only when no job is left.
 */
#include "platform/alarm_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/session_command.h"

extern char** environ;

namespace vtx {

namespace {

// The program's environment with the variables put in (replacing any of
// the same name).
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& variables) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // An entry without an equals sign counts as a name in full, because find then gives npos and
    // substr takes the whole string.
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(variables.begin(), variables.end(),
                                      [&](const auto& v) { return v.first == name; });
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : variables) env.push_back(name + "=" + value);
  return env;
}

// The result is -1 both where the system headers lack the call and where the kernel refuses it;
// Watch then checks that job on a timer.
int PidFdOf(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

std::string Outcome(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by signal ") + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// An eventfd's count cannot overflow here: a failed write leaves it ready.
void Wake(int eventFd) {
  const std::uint64_t one = 1;
  const ssize_t n = write(eventFd, &one, sizeof one);
  (void)n;
}

}  // namespace

AlarmCommand::AlarmCommand(std::string command, std::shared_ptr<OutletProblems> problems, double timeLimitSeconds)
    : command_(std::move(command)), problems_(std::move(problems)), limit_(timeLimitSeconds) {
  // The eventfd must exist before the thread starts, since Watch polls it at once. It is
  // non-blocking so that the draining read in Watch ends instead of hanging.
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = StartOutletThread([this] { Watch(); });
}

AlarmCommand::~AlarmCommand() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  Wake(wake_);
  // The descriptor may be closed only after the join, because the watcher polls and reads it until
  // it returns.
  thread_.join();
  close(wake_);
}

void AlarmCommand::Run(const std::vector<std::pair<std::string, std::string>>& variables) {
  const std::vector<std::string> env = EnvironmentWith(variables);
  // These pointers lead into the strings of env, which must therefore stay unchanged and alive
  // until the spawn has returned.
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int rc = 0;
  const pid_t pid = SpawnSessionCommand(command_, -1, envp.data(), rc);
  if (rc != 0) {
    problems_->Report(std::string("Alarm command could not start: ") + std::strerror(rc));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({pid, PidFdOf(pid), MonotonicSeconds() + limit_, false});
  }
  Wake(wake_);
}

void AlarmCommand::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty(); });
}

// Called by Watch with the mutex held. WNOHANG makes waitpid return 0 while the command still
// runs, and the job is then left as it is. A finished job gets Pid -1, the mark by which Watch
// removes it.
void AlarmCommand::Reap(Job& job) {
  int status = 0;
  if (waitpid(job.Pid, &status, WNOHANG) != job.Pid) return;
  // Having been asked to end decides the message before the exit status does: a command that
  // answers SIGTERM with exit status 0 is still reported.
  if (job.Asked && ending_) {
    problems_->Report("Alarm command still running at the end: ended");
  } else if (job.Asked) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", limit_);
    problems_->Report(std::string("Alarm command ended after ") + limit + " s");
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    problems_->Report("Alarm command failed: " + Outcome(status));
  }
  if (job.PidFd >= 0) close(job.PidFd);
  job.Pid = -1;
}

void AlarmCommand::Watch() {
  double endBy = -1;
  for (;;) {
    // The list is rebuilt on each pass, so a descriptor that Reap closed is not polled again. It
    // is filled under the lock but polled without it, so that Run can add a job meanwhile.
    std::vector<pollfd> fds{{wake_, POLLIN, 0}};
    double next = -1;
    bool polled = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (quit_ && endBy < 0) endBy = MonotonicSeconds() + kEndSeconds;
      ending_ = quit_;
      if (quit_ && jobs_.empty()) return;
      for (Job& job : jobs_) {
        // Quitting can only shorten a deadline: with a limit of 30 s, a job started at 100 is due
        // at 130, but a quit seen at 110 brings that to 113. A job already asked keeps its grace
        // period.
        if (endBy >= 0 && !job.Asked) job.Deadline = std::min(job.Deadline, endBy);
        if (job.PidFd >= 0) fds.push_back({job.PidFd, POLLIN, 0});
        else polled = true;
        next = next < 0 ? job.Deadline : std::min(next, job.Deadline);
      }
    }
    int timeout = -1;
    // Rounded up, so that poll does not return just short of the deadline and loop with a timeout
    // of 0: 0.4 ms left becomes 1 ms.
    if (next >= 0) timeout = static_cast<int>(std::ceil(std::max(0.0, next - MonotonicSeconds()) * 1000));
    // Without a process descriptor nothing announces the exit, so such a job is looked at every
    // 100 ms or sooner.
    if (polled && (timeout < 0 || timeout > 100)) timeout = 100;
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) timeout = 100;
    std::uint64_t count;
    // One read takes the whole count and resets it, so several wake-ups merge into one pass; the
    // next read fails and ends the loop.
    while (read(wake_, &count, sizeof count) > 0) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const double now = MonotonicSeconds();
    for (Job& job : jobs_) {
      Reap(job);
      // A reaped job must be skipped here, as its Pid of -1 would turn the kill below into a
      // signal to process 1.
      if (job.Pid < 0 || now < job.Deadline) continue;
      // Asked first, then killed: the whole session, so that a pipeline or
      // a child the shell started ends with it.
      if (!job.Asked) {
        kill(-job.Pid, SIGTERM);
        job.Asked = true;
        job.Deadline = now + kGraceSeconds;
      } else {
        kill(-job.Pid, SIGKILL);
        // SIGKILL is repeated each second until waitpid has collected the job.
        job.Deadline = now + 1;
      }
    }
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.Pid < 0; }), jobs_.end());
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace vtx
