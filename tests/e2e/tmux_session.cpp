/*
 * Runs a program in a terminal of its own, a private tmux server, and drives it from outside: keys
 * go in through send-keys and the screen comes back as captured text. Waiting is polling, with
 * WaitUntil capturing the screen again and again and WaitFor and WaitForExit built on it. Around
 * it stand helper processes forked for a test, a simulator and a holder of a port, which report
 * through a pipe before their constructors return. The other functions look at devices and /proc,
 * or work out the reading a test should expect.
 */
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <termios.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/instrument.h"

namespace vtx::test {

namespace {

// Makes one word for sh. A single quote closes the string, adds an escaped quote and opens it
// again, so it's becomes 'it'\''s'. Text already quoted may be quoted again as part of a larger
// command, as the constructor does with inner.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The poll step of every bounded wait; the waits never measure anything.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

std::string TerminalType() {
  const char* term = std::getenv("VTX_E2E_TERM");
  return term != nullptr && *term != '\0' ? term : "xterm-256color";
}

// A file that cannot be opened gives "", so a process that ends during a search simply has no name
// and no children.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Searches the process tree below root for a process named name.
pid_t FindDescendant(pid_t root, const std::string& name) {
  // The kernel lists the child pids on one line, separated by blanks, so the first line holds them
  // all.
  std::istringstream children(FirstLine("/proc/" + std::to_string(root) + "/task/" + std::to_string(root) +
                                        "/children"));
  for (pid_t child; children >> child;) {
    if (FirstLine("/proc/" + std::to_string(child) + "/comm") == name) return child;
    if (pid_t found = FindDescendant(child, name)) return found;
  }
  return 0;
}

}  // namespace

// Cuts columns from to to, counted from 1 and both included, taking each UTF-8 character as one
// column: columns 2 to 3 of "Küche" are "üc", three bytes.
std::string Columns(const std::string& line, int from, int to) {
  std::string out;
  int column = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t len = 1;
    auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    ++column;
    if (column > to) break;
    if (column >= from) out += line.substr(i, len);
    i += len;
  }
  // Pads a line that ends early: for columns 1 to 4 of "ab" the count stands at 2, so 3 and 4
  // become blanks. After the break above it is already past to, and nothing is added.
  for (++column; column <= to; ++column)
    if (column >= from) out += ' ';
  return out;
}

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

// A missing file and an empty one both give "", so a wait can poll a file that is not there yet,
// but a test of existence needs another call.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TmuxSession::TmuxSession(const std::string& dir, const std::string& command, const std::vector<std::string>& env,
                         int columns, int rows) {
  // The server's socket lives in a folder of its own, so sessions of
  // parallel test runs never meet and the program's folder stays clean.
  char tmpl[] = "/tmp/vtx-tmux-XXXXXX";
  if (mkdtemp(tmpl)) socketDir_ = tmpl;
  socket_ = socketDir_ + "/socket";
  std::string envs =
      "env -u VTX_ADAPTER -u VTX_COM1 -u VTX_COM2 -u VTX_PRINTER -u VTX_SOUND -u LINES -u COLUMNS -u TMUX"
      " -u VTX_STREAM -u VTX_MQTT -u VTX_MQTT_CA -u VTX_MQTT_PASSWORD_FILE -u VTX_MQTT_DISCOVERY -u VTX_ALARM_COMMAND"
      " LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=" +
      TerminalType();
  // These follow the defaults on env's command line and the later setting wins, so a TERM=vt100
  // given by a test replaces TerminalType().
  for (const auto& e : env) envs += " " + Quote(e);
  // Should the test process die (a ctest time-out, a ^C), the watchdog ends
  // the server, so no program is left waiting in a menu for ever.
  std::string watchdog = "( while kill -0 " + std::to_string(getpid()) + " 2>/dev/null; do sleep 1; done;" +
                         " env -u TMUX tmux -S " + Quote(socket_) + " kill-server; rm -rf " + Quote(socketDir_) +
                         " ) >/dev/null 2>&1 &";
  // The settings are saved before the program can change them. The echo gives WaitForExit its
  // mark, and the sleep keeps the pane open, since the last screen could not be captured once the
  // shell had ended.
  std::string inner = watchdog + " cd " + Quote(dir) + " && stty -g >" + Quote(socketDir_ + "/stty-at-start") + "; " +
                      envs + " " + command + "; echo VTX-EXIT=$?; sleep 600";
  Tmux("new-session -d -s e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " + Quote(inner));
}

std::string TmuxSession::ScreenWithAttributes() { return Tmux("capture-pane -t e2e -p -e"); }

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
  // The name is empty if mkdtemp failed, and then there is no folder to remove. The error_code
  // form keeps a failed removal from throwing out of the destructor.
  if (!socketDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(socketDir_, ignored);
  }
}

// The user's own tmux configuration and any surrounding tmux session are kept out. The arguments
// pass through sh, so callers quote free text. Errors are dropped, and a failed command gives "".
std::string TmuxSession::Tmux(const std::string& args) {
  return RunCapture("env -u TMUX tmux -S " + Quote(socket_) + " -f /dev/null " + args + " 2>/dev/null");
}

// Takes tmux key names, unquoted, so "Enter" is the key and blanks separate several keys. Type
// sends its text literally, where "Enter" would be five letters.
void TmuxSession::Send(const std::string& keys) { Tmux("send-keys -t e2e " + keys); }

void TmuxSession::Type(const std::string& text) { Tmux("send-keys -t e2e -l " + Quote(text)); }

void TmuxSession::Resize(int columns, int rows) {
  Tmux("resize-window -t e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

ScreenLines TmuxSession::Screen() {
  ScreenLines lines;
  std::istringstream in(Tmux("capture-pane -t e2e -p"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Rows count from 1, so row 12 is s[11]. A row outside the capture reads as blanks, like the
// missing end of a short line.
std::string TmuxSession::Cells(int row, int from, int to) {
  ScreenLines s = Screen();
  return Columns(row >= 1 && row <= static_cast<int>(s.size()) ? s[static_cast<size_t>(row - 1)] : "", from, to);
}

bool TmuxSession::AlternateScreen() { return PaneFormat("alternate_on") == "1"; }

std::string TmuxSession::PaneFormat(const std::string& variable) {
  std::string value = Tmux("display-message -p -t e2e '#{" + variable + "}'");
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

std::string TmuxSession::PaneTty() { return PaneFormat("pane_tty"); }

// stty acts on its standard input, hence the redirection from the pane's terminal. The -g form is
// the one saved at the start, so the two strings can be compared.
std::string TmuxSession::TerminalSettings() { return RunCapture("stty -g <" + Quote(PaneTty()) + " 2>/dev/null"); }

std::string TmuxSession::TerminalSettingsReadable() {
  return RunCapture("stty -a <" + Quote(PaneTty()) + " 2>/dev/null");
}

std::string TmuxSession::TerminalSettingsAtStart() { return ReadFile(socketDir_ + "/stty-at-start"); }

// Counts the bytes the terminal holds for reading without taking them, or gives -1 if it cannot be
// asked. O_NOCTTY keeps the pane's terminal from becoming the test's controlling terminal.
int TmuxSession::InputWaiting() {
  int fd = open(PaneTty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  int waiting = -1;
  if (ioctl(fd, FIONREAD, &waiting) != 0) waiting = -1;
  close(fd);
  return waiting;
}

void TmuxSession::SendBytes(const std::string& hexPairs) { Tmux("send-keys -t e2e -H " + hexPairs); }

// Writes on the program's side of the terminal, so tmux shows the bytes as output and does not
// pass them on as keys. A short write is continued and an interrupted one tried again.
bool TmuxSession::WriteToTerminal(const std::string& bytes) {
  const int fd = open(PaneTty().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) break;
  }
  close(fd);
  return done == bytes.size();
}

// The test comes before the clock, so it runs at least once even with a guard of 0.
bool TmuxSession::WaitUntil(const std::function<bool(const ScreenLines&)>& test, double guardSeconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  for (;;) {
    if (test(Screen())) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Pause();
  }
}

// The text has to stand within one row; a phrase wrapped onto the next is not found.
bool TmuxSession::WaitFor(const std::string& text, double guardSeconds) {
  return WaitUntil(
      [&](const ScreenLines& screen) {
        for (const auto& line : screen)
          if (line.find(text) != std::string::npos) return true;
        return false;
      },
      guardSeconds);
}

// Sets status only when the mark is found, so a caller's initial -1 survives a timeout. The 9 is
// the length of "VTX-EXIT=". A program ended by a signal shows as 128 plus its number, 143 for
// SIGTERM.
bool TmuxSession::WaitForExit(int& status, double guardSeconds) {
  return WaitUntil(
      [&](const ScreenLines& screen) {
        for (const auto& line : screen) {
          auto at = line.find("VTX-EXIT=");
          if (at != std::string::npos) {
            status = std::atoi(line.c_str() + at + 9);
            return true;
          }
        }
        return false;
      },
      guardSeconds);
}

// The pane's own process is the shell, so the program is looked for below it. The result is 0 when
// it is not running.
pid_t TmuxSession::ProgramPid() {
  pid_t pane = std::atoi(Tmux("display-message -p -t e2e '#{pane_pid}'").c_str());
  return pane > 0 ? FindDescendant(pane, "vtx") : 0;
}

// Returns once the simulator has printed its path or closed the pipe; pty_ stays empty on failure.
// The shell's exec keeps the simulator under pid_, so Kill reaches it and not a shell in between.
SimProcess::SimProcess(const std::string& args) {
  int out[2];
  if (pipe(out) != 0) return;
  // Everything the child needs is built before the fork.
  const std::string cmd = "exec " + std::string(VTX_BINARY_DIR) + "/vtx-sim --quiet " + args;
  pid_ = fork();
  if (pid_ == 0) {
    // The simulator ends with the test process, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this end too, a child that died silently would never give the read below
  // an end of file.
  close(out[1]);
  if (pid_ < 0) {
    close(out[0]);
    return;
  }
  // Quiet, the simulator prints only the path of its terminal; a failed
  // start closes the pipe, so this read cannot hang.
  FILE* f = fdopen(out[0], "r");
  char line[256] = {};
  if (f && fgets(line, sizeof line, f)) {
    pty_ = line;
    while (!pty_.empty() && (pty_.back() == '\n' || pty_.back() == '\r')) pty_.pop_back();
  }
  if (f) fclose(f);
  else close(out[0]);
}

// Waits without a limit, so the signal must be one that ends the process. Clearing pid_ makes a
// second call, such as the destructor's after a test's own Kill, do nothing.
void SimProcess::Kill(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  int status;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

SimProcess::~SimProcess() { Kill(SIGTERM); }

PortHolder::PortHolder(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Told to go, it clears the exclusive flag, which would otherwise
    // outlive it while the simulator keeps the device open.
    sigset_t term;
    // Blocked before the parent is told anything, a SIGTERM sent early stays pending until sigwait
    // takes it, so the flag is still cleared.
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(ready[0]);
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && ioctl(fd, TIOCEXCL) == 0 ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    int sig = 0;
    sigwait(&term, &sig);
    if (fd >= 0) ioctl(fd, TIOCNXCL);
    _exit(0);
  }
  close(ready[1]);
  char ok = 'n';
  // A child that ends without writing gives a read of 0 bytes, which counts as not holding.
  if (pid_ > 0 && read(ready[0], &ok, 1) != 1) ok = 'n';
  close(ready[0]);
  holding_ = ok == 'y';
}

// Waiting for the child means its lock and descriptor are gone when this returns.
PortHolder::~PortHolder() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

::testing::AssertionResult PortFree(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ::testing::AssertionFailure() << path << " does not open: " << std::strerror(errno);
  int exclusive = 0;
  // Asks for the flag as well, because a privileged process can open an exclusive terminal. Where
  // the request is not supported, only the open and the lock decide.
  const bool asked = ioctl(fd, TIOCGEXCL, &exclusive) == 0;
  const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  if (!locked) return ::testing::AssertionFailure() << path << " is still locked";
  if (asked && exclusive) return ::testing::AssertionFailure() << path << " is still exclusive";
  return ::testing::AssertionSuccess();
}

// Does not block: on a FIFO without a reader the open fails at once. Only a line written whole
// counts as told.
bool TellSim(const std::string& controlPath, const std::string& line) {
  int fd = open(controlPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// User and system time together, in clock ticks, of a process that must still exist. The name may
// hold blanks and brackets, so fields are counted from after the last ")".
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// Plays n exchanges with a new simulated instrument and gives the last one's field. Times are
// passed in, not waited for: for n = 2 the requests come at 0 and 100.
std::string SimReadingField(int n) {
  SimInstrument sim(InstrumentModel::MgM3_726, 1);
  const std::string request{static_cast<char>(SimInstrument::kEnq), static_cast<char>(SimInstrument::kReadingRequest)};
  const std::string confirm{static_cast<char>(SimInstrument::kStx)};
  std::string reply;
  for (int i = 0; i < n; ++i) {
    const double at = i * 100.0;
    sim.Receive(request, at);
    sim.Receive(confirm, at + 0.05);  // STX once the echo is back
    reply = sim.TakeOutput(at + 50);  // the echo, the field and ","
  }
  // A full reply is 1 + 4 + 1 characters, and the middle four are the field. Anything else is
  // returned as text that shows it in the failed comparison.
  return reply.size() == 6 ? reply.substr(1, 4) : "reply [" + reply + "]";
}

}  // namespace vtx::test
