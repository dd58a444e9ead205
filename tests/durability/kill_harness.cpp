// The shared pieces of the kill tests: the round count, the child process
// with its report pipe, and the readers of what a kill left.
#include "tests/durability/kill_harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "core/config.h"
#include "data/data_file.h"
#include "tests/support/world.h"

namespace vtx::test {

int KillRounds(int shortVersion) {
  const char* setting = std::getenv("VTX_KILL_ROUNDS");
  if (!setting || !*setting) return shortVersion;
  const int rounds = std::atoi(setting);
  // atoi gives 0 for text that is no number, so "abc", "0" and "-5" all fall back to shortVersion.
  return rounds > 0 ? rounds : shortVersion;
}

void Report(int fd, const std::string& line) {
  const std::string whole = line + "\n";
  // Text and newline go out in one write. A short or failed write ends the process at once with
  // status 3, which RunChild hands back as ExitCode.
  if (::write(fd, whole.data(), whole.size()) != static_cast<ssize_t>(whole.size())) ::_exit(3);
}

ChildEnd RunChild(const std::string& dir, const std::function<void(int reportFd)>& body) {
  ChildEnd end;
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe";
    return end;
  }
  // Output still buffered here would be copied into the child by fork and could then be printed
  // twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // Status 2 marks a directory that could not be entered. _exit skips the exit handlers and
    // static destructors inherited from the test process.
    if (::chdir(dir.c_str()) != 0) ::_exit(2);
    body(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  // With the parent's own write end closed, read returns 0 once the child is gone, even by a kill.
  // Reading comes before waitpid because a child that filled the pipe would otherwise block while
  // the parent waited for it.
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by another signal leaves Killed and Exited both false, with ExitCode -1.
  end.Killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  end.Exited = WIFEXITED(status);
  end.ExitCode = end.Exited ? WEXITSTATUS(status) : -1;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) end.Reports.push_back(line);
  return end;
}

std::vector<std::string> HiddenNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

std::string TemporaryTarget(const std::string& hidden) {
  // ".NAME.<pid>.<n>": the name lies between the first full stop and the
  // second-last one.
  const std::size_t last = hidden.rfind('.');
  // In ".CONFIG.DAT.4321.7" the last full stop is at 16 and the one before it at 11, so characters
  // 1 to 10 give CONFIG.DAT. Names with fewer than three full stops give an empty string.
  const std::size_t pid = last == std::string::npos || last == 0 ? std::string::npos : hidden.rfind('.', last - 1);
  if (pid == std::string::npos || pid == 0) return {};
  return hidden.substr(1, pid - 1);
}

bool SaveCutNamesAgain(const std::string& dir, const std::string& reference, std::vector<std::string>& left) {
  std::set<std::string> targets;
  // The set makes several temporaries of one target lead to a single save.
  for (const std::string& hidden : HiddenNames(dir)) targets.insert(TemporaryTarget(hidden));
  left.clear();
  if (targets.empty()) return false;
  RunChild(dir, [&](int) {
    for (const std::string& target : targets) {
      World w;
      if (target == "CONFIG.DAT") {
        LoadConfig(w.ctx);
        SaveConfig(w.ctx);
        continue;
      }
      DataSet set(FilesMenuCapacity);
      int count = std::filesystem::exists(target) ? LoadDataFile(w.ctx, target, set) : 0;
      // The child has already changed into dir, so a relative reference is resolved from there.
      // Setting count to 1 keeps just Records[1], the first record.
      if (count == 0 && !reference.empty()) count = LoadDataFile(w.ctx, reference + "/" + target, set) > 0 ? 1 : 0;
      if (count == 0) set.Records[1] = {10, 0, 0}, count = 1;
      SaveDataFile(w.ctx, target, count, set);
    }
  });
  left = HiddenNames(dir);
  return true;
}

LogLines ReadLogLines(const std::string& path) {
  LogLines log;
  const std::string text = ReadFileBytes(path);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // "A\r\nB\r\nC" gives the lines A and B with Whole false; C is dropped. Empty text gives no
      // lines and stays whole.
      log.Whole = false;  // a fragment after the last line
      break;
    }
    log.Lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return log;
}

}  // namespace vtx::test
