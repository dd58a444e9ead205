// The start-up question to the terminal: the replies told from keys typed
// among them, and the bounded wait for them on the terminal's descriptors.
#include "platform/terminal/terminal_query.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>

#include "platform/terminal/sixel.h"

namespace vtx {

namespace {

constexpr char kEsc = '\033';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "row;column", as a cursor report gives it.
bool IsCursorPosition(std::string_view parameters) {
  const std::size_t semi = parameters.find(';');
  if (semi == 0 || semi == std::string_view::npos || semi + 1 == parameters.size()) return false;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (i != semi && !IsDigit(parameters[i])) return false;
  return true;
}

long MillisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

void TerminalReplyScanner::Feed(std::string_view bytes) {
  bytes_.append(bytes);
  Scan();
}

void TerminalReplyScanner::Scan() {
  while (scanned_ < bytes_.size()) {
    const std::size_t at = scanned_;
    if (done_ || bytes_[at] != kEsc) {
      typedAhead_ += bytes_[at];
      ++scanned_;
      continue;
    }
    if (at + 1 == bytes_.size()) return;  // the rest of the sequence is still to come
    // A control sequence: ESC [, '?' for the attributes reply, parameters,
    // the final byte.
    std::size_t end = at + 1;
    bool ours = bytes_[end] == '[';
    bool privateMark = false;
    if (ours) {
      ++end;
      if (end < bytes_.size() && bytes_[end] == '?') privateMark = true, ++end;
      while (end < bytes_.size() && (IsDigit(bytes_[end]) || bytes_[end] == ';')) ++end;
      if (end == bytes_.size()) return;
      const std::size_t first = at + 2 + (privateMark ? 1 : 0);
      const std::string_view parameters = std::string_view(bytes_).substr(first, end - first);
      if (privateMark && bytes_[end] == 'c' && attributes_.empty()) {
        attributes_ = bytes_.substr(at, end + 1 - at);
      } else if (!privateMark && bytes_[end] == 'R' && IsCursorPosition(parameters)) {
        done_ = true;
      } else {
        ours = false;
      }
    }
    if (!ours) {
      // A key's sequence (an arrow, say): its bytes are keys, from the ESC on.
      typedAhead_ += kEsc;
      ++scanned_;
      continue;
    }
    scanned_ = end + 1;
  }
}

TerminalAnswers TerminalReplyScanner::Answers() const {
  return {attributes_, typedAhead_ + bytes_.substr(scanned_), done_};
}

TerminalAnswers AskTerminal(int inFd, int outFd, int boundMs) {
  termios saved{};
  if (tcgetattr(inFd, &saved) != 0) return {};
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(inFd, TCSANOW, &raw) != 0) return {};
  TerminalReplyScanner scanner;
  if (WriteAll(outFd, kTerminalQuery)) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (!scanner.Done()) {
      const long left = boundMs - MillisecondsSince(start);
      if (left <= 0) break;
      pollfd fd{inFd, POLLIN, 0};
      const int ready = poll(&fd, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buffer[64];
      const ssize_t got = read(inFd, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) break;  // the terminal is gone
      scanner.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
  }
  tcsetattr(inFd, TCSANOW, &saved);
  return scanner.Answers();
}

GraphicsOutput GraphicsOutputSetting(const char* vtxGraphicsEnv) {
  std::string value = vtxGraphicsEnv ? vtxGraphicsEnv : "";
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (value == "sixel") return GraphicsOutput::Sixel;
  if (value == "braille") return GraphicsOutput::Braille;
  // Set, but to neither: the braille dots, which every terminal shows; the
  // terminal is not asked.
  return value.empty() ? GraphicsOutput::Ask : GraphicsOutput::Braille;
}

bool ChooseSixel(GraphicsOutput setting, int inFd, int outFd, std::string& typedAhead, int boundMs) {
  switch (setting) {
    case GraphicsOutput::Sixel: return true;
    case GraphicsOutput::Braille: return false;
    case GraphicsOutput::Ask: break;
  }
  TerminalAnswers answers = AskTerminal(inFd, outFd, boundMs);
  typedAhead = std::move(answers.TypedAhead);
  return DeviceAttributesHaveSixel(answers.Attributes);
}

}  // namespace vtx
