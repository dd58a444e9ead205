/*
 * Runs a program on a pseudo-terminal and lets a test type to it, wait for its output and collect
 * its exit status. The constructor forks the child and keeps the terminal's master end, which
 * later writes and reads go through. Both waiting methods pump ReadOutput, which appends to one
 * growing buffer, and the text search moves a mark forward through it. The exit status is reaped
 * once and remembered, so the destructor kills only a child not yet reaped.
 */
#include "tests/e2e/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace vtx::test {

namespace {

std::string TerminalType() {
  const char* term = std::getenv("VTX_E2E_TERM");
  return term != nullptr && *term != '\0' ? term : "xterm-256color";
}

// The environment of the program: this one's without its VTX_ settings and
// the size variables, in a UTF-8 locale, then the test's settings.
std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An entry without '=' gives npos here, so the whole entry counts as the name.
    const std::string name = entry.substr(0, entry.find('='));
    if (name.starts_with("VTX_") || name == "LINES" || name == "COLUMNS" || name == "TMUX" || name == "TERM" ||
        name == "LANG" || name.starts_with("LC_"))
      continue;
    env.push_back(entry);
  }
  env.push_back("LANG=C.UTF-8");
  env.push_back("LC_ALL=C.UTF-8");
  env.push_back("TERM=" + TerminalType());
  for (const std::string& e : extra) env.push_back(e);
  return env;
}

}  // namespace

PtyProgram::PtyProgram(const std::string& dir, const std::string& program, const std::vector<std::string>& env,
                       int columns, int rows) {
  // Everything the child needs is built before the fork.
  const std::vector<std::string> settings = ProgramEnvironment(env);
  std::vector<char*> envp;
  // These pointers borrow from settings, which must stay alive and unchanged until execve.
  for (const std::string& s : settings) envp.push_back(const_cast<char*>(s.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    // _exit skips the exit handlers and stdio buffers copied from the test process.
    if (chdir(dir.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  // After a failed fork pid_ and master_ stay -1: Started() and Write() then return false.
  if (pid < 0) return;
  pid_ = pid;
  master_ = master;
  // Programs executed later by the test must not inherit the master end and hold this terminal
  // open.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyProgram::Write(const std::string& bytes) {
  if (master_ < 0) return false;
  ssize_t wrote;
  do {
    wrote = write(master_, bytes.data(), bytes.size());
  } while (wrote < 0 && errno == EINTR);
  return wrote == static_cast<ssize_t>(bytes.size());
}

void PtyProgram::ReadOutput(int waitMs) {
  if (master_ < 0) return;
  // Only the first poll waits; later rounds use 0 and just drain what is already there.
  for (int wait = waitMs;; wait = 0) {
    pollfd fd{master_, POLLIN, 0};
    const int rc = poll(&fd, 1, wait);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0 || !(fd.revents & POLLIN)) return;
    char bytes[4096];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) return;  // EIO once the program and its terminal are gone
    output_.append(bytes, static_cast<std::size_t>(got));
  }
}

bool PtyProgram::WaitForOutput(const std::string& text, double guardSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  for (;;) {
    ReadOutput(0);
    // Searching the whole buffer from seen_ finds text split across two reads. With "ab ab",
    // waiting twice for "ab" moves seen_ to 2, then 5.
    if (const std::size_t at = output_.find(text, seen_); at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    ReadOutput(100);
  }
}

bool PtyProgram::WaitForExit(int& status, double guardSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  // A second call skips the loop and returns the saved status, since a child can be reaped only
  // once.
  while (pid_ > 0 && !exited_) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      exited_ = true;
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    ReadOutput(100);  // the program must not block on a full terminal
  }
  status = status_;
  return exited_;
}

}  // namespace vtx::test
