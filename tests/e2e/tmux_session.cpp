#include "tests/e2e/tmux_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace vtx::test {

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

std::string RunCapture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TmuxSession::TmuxSession(const std::string& dir, const std::string& command, const std::vector<std::string>& env) {
  socket_ = "vtx-e2e-" + std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this) % 100000);
  std::string envs = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color";
  for (const auto& e : env) envs += " " + Quote(e);
  std::string inner = "cd " + Quote(dir) + " && " + envs + " " + command + "; echo VTX-EXIT=$?; sleep 600";
  Tmux("new-session -d -s e2e -x 80 -y 25 " + Quote(inner));
}

TmuxSession::~TmuxSession() { Tmux("kill-server"); }

std::string TmuxSession::Tmux(const std::string& args) {
  return RunCapture("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
}

void TmuxSession::Send(const std::string& keys) { Tmux("send-keys -t e2e " + keys); }

std::vector<std::string> TmuxSession::Screen() {
  std::vector<std::string> lines;
  std::istringstream in(Tmux("capture-pane -t e2e -p"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool TmuxSession::WaitFor(const std::string& text, double guardSeconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  while (std::chrono::steady_clock::now() < end) {
    for (const auto& line : Screen())
      if (line.find(text) != std::string::npos) return true;
    Pause();
  }
  return false;
}

bool TmuxSession::WaitForExit(int& status, double guardSeconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  while (std::chrono::steady_clock::now() < end) {
    for (const auto& line : Screen()) {
      auto at = line.find("VTX-EXIT=");
      if (at != std::string::npos) {
        status = std::atoi(line.c_str() + at + 9);
        return true;
      }
    }
    Pause();
  }
  return false;
}

SimProcess::SimProcess(const std::string& args) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::string cmd = std::string(VTX_BINARY_DIR) + "/vtx-sim --quiet " + args;
    execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  if (f && fgets(line, sizeof line, f)) {
    pty_ = line;
    while (!pty_.empty() && (pty_.back() == '\n' || pty_.back() == '\r')) pty_.pop_back();
  }
  // Keep the pipe open in a detached way: the simulator may print more.
  std::thread([f] {
    char sink[256];
    while (f && fgets(sink, sizeof sink, f)) {
    }
    if (f) fclose(f);
  }).detach();
}

SimProcess::~SimProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
  }
}

}  // namespace vtx::test
