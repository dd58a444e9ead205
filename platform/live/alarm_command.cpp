#include "platform/live/alarm_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/process/session_command.h"

extern char** environ;

namespace vtx {

namespace {

// The program's environment with the variables put in (replacing any of
// the same name).
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& variables) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced =
        std::any_of(variables.begin(), variables.end(), [&](const auto& v) { return v.first == name; });
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : variables) env.push_back(name + "=" + value);
  return env;
}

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

// How often a process group that outlived its shell is looked at.
constexpr double kGroupLookSeconds = 0.25;

std::string EventOf(const std::vector<std::pair<std::string, std::string>>& variables) {
  for (const auto& [name, value] : variables)
    if (name == "VTX_EVENT") return value;
  return {};
}

// Whether a process of the group is still running. A member that has ended
// but that no one has reaped yet (an orphan waits for the system's reaper,
// which some containers lack) counts as gone: the signal test alone would
// count it, so each member's state is read.
bool GroupRunning(pid_t group) {
  if (kill(-group, 0) != 0 && errno == ESRCH) return false;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return true;
  bool running = false;
  while (!running) {
    const dirent* entry = readdir(proc);
    if (entry == nullptr) break;
    char* end = nullptr;
    std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || end == entry->d_name) continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[512];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) continue;
    text[got] = '\0';
    // "pid (name) state ppid pgrp ...": the name may hold anything but ends
    // at the last parenthesis.
    const char* nameEnd = std::strrchr(text, ')');
    if (nameEnd == nullptr) continue;
    char state = 0;
    long parent = 0, pgrp = 0;
    if (std::sscanf(nameEnd + 1, " %c %ld %ld", &state, &parent, &pgrp) == 3 && pgrp == group && state != 'Z' &&
        state != 'X')
      running = true;
  }
  closedir(proc);
  return running;
}

}  // namespace

AlarmVariables AlarmCommandVariables(const LiveEvent& event) {
  const LiveReading& reading = event.Reading;
  const std::string value =
      reading.Value.IsStatus() ? LiveStatusNote(reading.Value) : LiveThousandths(reading.Value.Value());
  return {{"VTX_EVENT", LiveEventName(event.Type)},
          {"VTX_VALUE", value},
          {"VTX_UNIT", reading.Unit},
          {"VTX_TIME", LiveTime(reading.Date, reading.Time, reading.UtcOffsetSeconds)},
          {"VTX_LEVEL", LiveThousandths(event.AlarmLevel)},
          {"VTX_FILE", reading.File}};
}

AlarmCommand::AlarmCommand(std::string command, std::shared_ptr<OutletProblems> problems, double timeLimitSeconds,
                           double endSeconds)
    : command_(std::move(command)), problems_(std::move(problems)), limit_(timeLimitSeconds), endSeconds_(endSeconds) {
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = StartOutletThread([this] { Watch(); });
}

AlarmCommand::~AlarmCommand() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  Wake(wake_);
  thread_.join();
  close(wake_);
}

void AlarmCommand::Run(const LiveEvent& event) { Run(AlarmCommandVariables(event)); }

void AlarmCommand::Run(const AlarmVariables& variables) {
  const std::string event = EventOf(variables);
  {
    // A run that waited for the one before it would come late, and behind
    // a command that hangs the waiting ones would pile up: it is dropped.
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return !j.Done && j.Event == event; })) {
      problems_->Report("Alarm command (" + event + ") still running: this one not run");
      return;
    }
  }
  const std::vector<std::string> env = EnvironmentWith(variables);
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
    Job job;
    job.Pid = pid;
    job.PidFd = PidFdOf(pid);
    job.Deadline = MonotonicSeconds() + limit_;
    job.Event = event;
    jobs_.push_back(std::move(job));
  }
  Wake(wake_);
}

bool AlarmCommand::WaitUntilIdle(double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return jobs_.empty(); });
}

void AlarmCommand::ReportEnded() {
  if (ending_) {
    problems_->Report("Alarm command still running at the end: ended");
  } else {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", limit_);
    problems_->Report(std::string("Alarm command ended after ") + limit + " s");
  }
}

void AlarmCommand::Reap(Job& job) {
  int status = 0;
  if (waitpid(job.Pid, &status, WNOHANG) != job.Pid) return;
  if (job.Asked) ReportEnded();
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    problems_->Report("Alarm command failed: " + Outcome(status));
  if (job.PidFd >= 0) close(job.PidFd);
  job.PidFd = -1;
  job.ShellEnded = true;
}

void AlarmCommand::Watch() {
  double endBy = -1;
  for (;;) {
    std::vector<pollfd> fds{{wake_, POLLIN, 0}};
    double next = -1;
    double look = -1;  // seconds until a run without a descriptor to wait on is looked at
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (quit_ && endBy < 0) endBy = MonotonicSeconds() + endSeconds_;
      ending_ = quit_;
      if (quit_ && jobs_.empty()) return;
      for (Job& job : jobs_) {
        if (endBy >= 0 && !job.Asked) job.Deadline = std::min(job.Deadline, endBy);
        if (job.PidFd >= 0) fds.push_back({job.PidFd, POLLIN, 0});
        else look = job.ShellEnded ? (look < 0 ? kGroupLookSeconds : std::min(look, kGroupLookSeconds)) : 0.1;
        next = next < 0 ? job.Deadline : std::min(next, job.Deadline);
      }
    }
    int timeout = -1;
    if (next >= 0) timeout = static_cast<int>(std::ceil(std::max(0.0, next - MonotonicSeconds()) * 1000));
    if (look >= 0) {
      const int lookMs = static_cast<int>(look * 1000);
      if (timeout < 0 || timeout > lookMs) timeout = lookMs;
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) timeout = 100;
    std::uint64_t count;
    while (read(wake_, &count, sizeof count) > 0) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const double now = MonotonicSeconds();
    for (Job& job : jobs_) {
      if (!job.ShellEnded) Reap(job);
      // The run is over once its shell and all it left in its process
      // group have ended (or one second after the group was killed, for a
      // process that cannot be ended).
      if (job.ShellEnded && (!GroupRunning(job.Pid) || (job.Killed && now >= job.Deadline))) {
        job.Done = true;
        continue;
      }
      if (now < job.Deadline) continue;
      // Asked first, then killed: the whole process group, so that a
      // pipeline or a child the shell started ends with it, whether or not
      // the shell itself is still there.
      if (!job.Asked) {
        kill(-job.Pid, SIGTERM);
        job.Asked = true;
        job.Deadline = now + kGraceSeconds;
        // Only what it left in the background was running; a shell still
        // running reports when it is reaped.
        if (job.ShellEnded) ReportEnded();
      } else {
        kill(-job.Pid, SIGKILL);
        job.Killed = true;
        job.Deadline = now + 1;
      }
    }
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return j.Done; }), jobs_.end());
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace vtx
