// Fuzz target: the key decoder, fed bytes as a terminal sends them. ncurses
// decodes the bytes (escape sequences, UTF-8) on a screen of its own whose
// input is a pipe, set up by the program's own input set-up, and the
// program's mapping turns each result into a PC key, as LinuxTerminal::Read
// does. The first byte picks the terminal type (xterm-256color or
// tmux-256color), the rest is what the terminal sent. No input may be held
// back once the terminal is quiet. Every key must be a
// character below 128 or one of the extended keys the program knows; no
// key may come from nothing; plain printable text must come through as
// itself; and each key sequence of the terminal's entry (and the extra Home
// and End forms) sent alone must give its key.
#define NCURSES_WIDECHAR 1
#include <fcntl.h>
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <set>

#include "fuzz/support/fuzz_world.h"
#include "platform/curses_io.h"

using namespace vtx;

namespace {

struct FedScreen {
  SCREEN* Screen = nullptr;
  int Feed = -1;  // the write end of the screen's input pipe
  std::map<std::string, Key> Sequences;
};

FedScreen screens[2];

const std::set<std::uint8_t> kKnownScans = {scan::Home, scan::Up,   scan::PgUp, scan::Left, scan::Right,
                                            scan::End,  scan::Down, scan::PgDn, scan::Ins,  scan::Del,
                                            59, 60, 61, 62, 63, 64, 65, 66, 67, 68};

void AddSequence(FedScreen& s, const char* capability, Key key) {
  const char* seq = tigetstr(const_cast<char*>(capability));
  if (seq != nullptr && seq != reinterpret_cast<char*>(-1) && *seq != '\0') s.Sequences.emplace(seq, key);
}

void OpenScreen(FedScreen& s, const char* term) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  s.Screen = OpenDetachedCursesScreen(term, fds[0]);
  if (s.Screen == nullptr) {
    std::fprintf(stderr, "terminal type %s is not known here\n", term);
    std::abort();
  }
  s.Feed = fds[1];
  set_term(s.Screen);
  SetUpCursesInput();
  // All of an input is in the pipe before it is read: a sequence cut short
  // ends the input, so nothing is waited for.
  set_escdelay(0);
  const std::pair<const char*, Key> named[] = {
      {"kcuu1", Key::Extended(scan::Up)},   {"kcud1", Key::Extended(scan::Down)}, {"kcub1", Key::Extended(scan::Left)},
      {"kcuf1", Key::Extended(scan::Right)}, {"khome", Key::Extended(scan::Home)}, {"kend", Key::Extended(scan::End)},
      {"kpp", Key::Extended(scan::PgUp)},   {"knp", Key::Extended(scan::PgDn)},   {"kich1", Key::Extended(scan::Ins)},
      {"kdch1", Key::Extended(scan::Del)},  {"kbs", Key::Ascii(8)},               {"kf1", Key::Extended(59)},
      {"kf2", Key::Extended(60)},           {"kf3", Key::Extended(61)},           {"kf4", Key::Extended(62)},
      {"kf5", Key::Extended(63)},           {"kf6", Key::Extended(64)},           {"kf7", Key::Extended(65)},
      {"kf8", Key::Extended(66)},           {"kf9", Key::Extended(67)},           {"kf10", Key::Extended(68)},
  };
  for (const auto& [capability, key] : named) AddSequence(s, capability, key);
  for (const char* home : {"\033[1~", "\033[H", "\033OH"}) s.Sequences.emplace(home, Key::Extended(scan::Home));
  for (const char* end : {"\033[4~", "\033[F", "\033OF"}) s.Sequences.emplace(end, Key::Extended(scan::End));
}

std::vector<Key> Decode(FedScreen& s, std::string_view bytes) {
  set_term(s.Screen);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(s.Feed, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  const auto unread = [&s] {
    int left = 0;
    ioctl(s.Feed, FIONREAD, &left);
    return left;
  };
  // As LinuxTerminal::Read does, until ncurses reports no more input; and as
  // the event pump does, which asks again at once while the terminal has
  // bytes waiting (poll() finds them readable).
  std::vector<Key> keys;
  for (;;) {
    std::uint32_t ch = 0;
    const int kind = NextCursesInput(ch);
    if (kind == ERR && unread() > 0) continue;
    if (kind == ERR) break;
    if (std::optional<Key> key = PcKeyFromCurses(kind, ch)) keys.push_back(*key);
  }
  // Nothing may be held where poll() cannot see it: such a key would wait
  // for the next key press.
  wint_t ch = 0;
  FUZZ_CHECK(get_wch(&ch) == ERR, "input held back after ncurses reported none");
  flushinp();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  OpenScreen(screens[0], "xterm-256color");
  OpenScreen(screens[1], "tmux-256color");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FedScreen& s = screens[data[0] & 1];
  // Held below the pipe's capacity, so that the whole input is in it.
  const std::string_view sent = fuzz::Bytes(data + 1, std::min<std::size_t>(size - 1, 16384));
  const std::vector<Key> keys = Decode(s, sent);

  FUZZ_CHECK(keys.size() <= sent.size(), "%zu keys from %zu bytes", keys.size(), sent.size());
  for (const Key& key : keys) {
    if (key.IsExtended())
      FUZZ_CHECK(key.Scan == 0 || kKnownScans.count(key.Scan), "extended key with scan code %d", key.Scan);
    else
      FUZZ_CHECK(key.Char < 128, "character key %d", key.Char);
  }
  bool printable = true;
  for (char c : sent) printable = printable && c >= 0x20 && c <= 0x7E;
  if (printable) {
    FUZZ_CHECK(keys.size() == sent.size(), "%zu keys from %zu printable bytes", keys.size(), sent.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
      FUZZ_CHECK(keys[i] == Key::Ascii(static_cast<std::uint8_t>(sent[i])), "printable byte %zu came through as another key", i);
  }
  if (auto it = s.Sequences.find(std::string(sent)); it != s.Sequences.end()) {
    FUZZ_CHECK(keys.size() == 1 && keys[0] == it->second, "a key sequence gave %zu keys, not its own", keys.size());
  }
  return 0;
}
