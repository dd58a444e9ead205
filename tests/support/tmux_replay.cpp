/*
 * Shows what a real terminal emulator makes of a byte stream, using a tmux server of its own on a
 * private socket. The constructor starts the server and finds the pane's terminal device; Feed
 * writes bytes to that device and waits until tmux has read them; Screen then captures the pane as
 * text with SGR sequences and parses it into cells. Feed returns false when the start did not
 * succeed. The server keeps its state between calls, so successive feeds build on one another.
 */
#include "tests/support/tmux_replay.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/support/run_command.h"
#include "util/utf8.h"

namespace vtx::test {

namespace {

// The SGR numbers of one "ESC [ ... m" applied to a cell's attributes.
void ApplySgr(const std::string& params, EmulatedCell& pen) {
  std::vector<int> n;
  std::stringstream in(params);
  std::string part;
  while (std::getline(in, part, ';')) n.push_back(part.empty() ? 0 : std::stoi(part));
  // "ESC [ m" without numbers means a reset, the same as 0.
  if (n.empty()) n.push_back(0);
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int v = n[i];
    if (v == 0) pen = EmulatedCell{};
    else if (v == 1) pen.Bold = true;
    else if (v == 5) pen.Blink = true;
    else if (v == 7) pen.Rev = true;
    else if (v == 22) pen.Bold = false;
    else if (v == 25) pen.Blink = false;
    else if (v == 27) pen.Rev = false;
    else if (v >= 30 && v <= 37) pen.Fg = v - 30;
    else if (v == 39) pen.Fg = -1;
    else if (v >= 40 && v <= 47) pen.Bg = v - 40;
    else if (v == 49) pen.Bg = -1;
    else if (v >= 90 && v <= 97) pen.Fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) pen.Bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (v == 38 ? pen.Fg : pen.Bg) = n[i + 2];
      // Skips the 5 and the colour index: in "38;5;208" the 5 would otherwise be read as blink.
      i += 2;
    } else if ((v == 38 || v == 48) && i + 4 < n.size() && n[i + 1] == 2) {
      (v == 38 ? pen.Fg : pen.Bg) = 1000;  // a true colour is none of ours
      // Skips the 2 and the three colour parts, which would otherwise be read as attributes of
      // their own.
      i += 4;
    }
  }
}

}  // namespace

// The pen belongs to the caller and is changed in place, so attributes still on at the end of one
// line carry over to the next. The result has exactly the given number of columns.
std::vector<EmulatedCell> ParseCapturedLine(const std::string& line, int columns, EmulatedCell& pen) {
  std::vector<EmulatedCell> cells;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    if (b == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E)) ++end;
      // Only SGR sequences change the pen; others are skipped without making a cell. A sequence
      // cut off by the line's end finishes the parse.
      if (end < line.size() && line[end] == 'm') ApplySgr(line.substr(i + 2, end - i - 2), pen);
      i = end + 1;
      continue;
    }
    // A byte that starts no whole character is a cell of its own.
    const std::size_t sequence = b < 0x80 ? 0 : Utf8SequenceAt(line, i);
    const std::size_t length = sequence > 0 ? sequence : 1;
    EmulatedCell cell = pen;
    cell.Glyph = Utf8CodePoint(line, i, length);
    i += length;
    cells.push_back(cell);
  }
  // Padding cells take default attributes instead of the pen's, and the mark tells them from
  // spaces that were captured.
  EmulatedCell cleared;
  cleared.Cleared = true;
  while (static_cast<int>(cells.size()) < columns) cells.push_back(cleared);
  cells.resize(columns);
  return cells;
}

TmuxReplay::TmuxReplay(int columns, int rows) : columns_(columns), rows_(rows) {
  char tmpl[] = "/tmp/vtx-replay-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return;
  dir_ = tmpl;
  socket_ = dir_ + "/socket";
  // Should the test process die, the watchdog ends the server.
  const std::string watchdog = "( while kill -0 " + std::to_string(getpid()) +
                               " 2>/dev/null; do sleep 1; done; env -u TMUX tmux -S " + ShellQuote(socket_) +
                               " kill-server ) >/dev/null 2>&1 &";
  // Raw mode without output processing lets bytes reach the emulator unaltered, with no carriage
  // return added to a newline. The title is set after stty, so seeing "ready" proves the mode is
  // in force; the sleep keeps the pane open.
  const std::string inner = watchdog + " stty raw -echo -opost; printf '\\033]2;ready\\033\\\\'; exec sleep 3600";
  Tmux("new-session -d -s replay -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
       ShellQuote(inner));
  if (!WaitForTitle("ready")) return;
  std::string tty = Tmux("display-message -p -t replay '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
  tty_ = tty;
  ready_ = !tty_.empty();
}

TmuxReplay::~TmuxReplay() {
  // The server goes first, as its socket lies in the directory removed next.
  Tmux("kill-server");
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string TmuxReplay::Tmux(const std::string& args) {
  // Unsetting TMUX lets this work from inside a tmux session, and the empty configuration keeps
  // the user's settings from changing the result.
  return RunCommandStdout("env -u TMUX tmux -S " + ShellQuote(socket_) + " -f /dev/null " + args + " 2>/dev/null")
      .Output;
}

bool TmuxReplay::WaitForTitle(const std::string& title) {
  // A guard against a hang only: tmux takes the bytes in milliseconds.
  for (int tries = 0; tries < 4000; ++tries) {
    std::string shown = Tmux("display-message -p -t replay '#{pane_title}'");
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    if (shown == title) return true;
    // With no descriptors, poll is a plain 5 ms sleep; 4000 tries make at least 20 seconds before
    // giving up.
    poll(nullptr, 0, 5);
  }
  return false;
}

bool TmuxReplay::Feed(const std::string& bytes) {
  // The step number makes each title new, so one left by an earlier feed cannot be mistaken for
  // this one.
  if (!ready_) return false;
  // The pane's title, set last, says when the emulator has read up to here.
  const std::string title = "step" + std::to_string(++step_);
  const std::string out = bytes + "\033]2;" + title + "\033\\";
  // O_NOCTTY keeps the pane's terminal from becoming the test process's controlling terminal.
  const int fd = open(tty_.c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) return false;
  // A write may take only part of the bytes or be interrupted; the loop goes on from where it
  // stopped, and other errors end the feed.
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR) {
      close(fd);
      return false;
    }
  }
  close(fd);
  return WaitForTitle(title);
}

EmulatedScreen TmuxReplay::Screen() {
  EmulatedScreen screen;
  // -e keeps the SGR sequences and -N the trailing spaces, which may carry a background colour.
  std::istringstream in(Tmux("capture-pane -t replay -p -e -N"));
  std::string line;
  // One pen serves all rows, since a captured line can rely on attributes set in the line before.
  EmulatedCell pen;
  while (static_cast<int>(screen.Rows.size()) < rows_ && std::getline(in, line))
    screen.Rows.push_back(ParseCapturedLine(line, columns_, pen));
  while (static_cast<int>(screen.Rows.size()) < rows_) screen.Rows.push_back(ParseCapturedLine("", columns_, pen));
  std::istringstream cursor(Tmux("display-message -p -t replay '#{cursor_y} #{cursor_x} #{cursor_flag}'"));
  int visible = 0;
  // An answer of "3 12 1" means row 3, column 12, cursor shown, counted from 0; with no answer the
  // cursor counts as hidden.
  cursor >> screen.CursorRow >> screen.CursorCol >> visible;
  screen.CursorVisible = visible != 0;
  return screen;
}

}  // namespace vtx::test
