#include "platform/curses_io.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <cerrno>
#include <cstdio>

namespace vtx {

namespace {

// Terminals send Home and End in several forms, and the terminfo entry names
// only one (tmux sends ESC [1~ / ESC [4~ whatever TERM says).
void RecogniseHomeAndEnd() {
  for (const char* home : {"\033[1~", "\033[H", "\033OH"}) define_key(home, KEY_HOME);
  for (const char* end : {"\033[4~", "\033[F", "\033OF"}) define_key(end, KEY_END);
}

}  // namespace

screen* OpenDetachedCursesScreen(const char* term, int inputFd) {
  FILE* in = inputFd >= 0 ? fdopen(inputFd, "r") : std::fopen("/dev/null", "r");
  FILE* out = std::fopen("/dev/null", "w");
  if (in == nullptr || out == nullptr) return nullptr;
  SCREEN* made = newterm(term, out, in);
  if (made != nullptr) set_term(made);
  return made;
}

void SetUpCursesInput() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  RecogniseHomeAndEnd();
}

int NextCursesInput(std::uint32_t& ch) {
  // An ERR after an invalid character may leave the bytes that followed it
  // in ncurses' buffer; one that repeats means there is no more input.
  for (bool retried = false;;) {
    wint_t got = 0;
    errno = 0;
    const int kind = get_wch(&got);
    if (kind == ERR && errno == EILSEQ) continue;  // each such ERR has taken the bad bytes
    if (kind == ERR && !retried) {
      retried = true;
      continue;
    }
    ch = static_cast<std::uint32_t>(got);
    return kind;
  }
}

std::optional<Key> PcKeyFromCurses(int kind, std::uint32_t ch) {
  if (kind == KEY_CODE_YES) {
    switch (ch) {
      case KEY_UP: return Key::Extended(scan::Up);
      case KEY_DOWN: return Key::Extended(scan::Down);
      case KEY_LEFT: return Key::Extended(scan::Left);
      case KEY_RIGHT: return Key::Extended(scan::Right);
      case KEY_HOME: return Key::Extended(scan::Home);
      case KEY_END: return Key::Extended(scan::End);
      case KEY_PPAGE: return Key::Extended(scan::PgUp);
      case KEY_NPAGE: return Key::Extended(scan::PgDn);
      case KEY_IC: return Key::Extended(scan::Ins);
      case KEY_DC: return Key::Extended(scan::Del);
      case KEY_BACKSPACE: return Key::Ascii(8);
      case KEY_ENTER: return Key::Ascii(13);
      default:
        if (ch >= static_cast<std::uint32_t>(KEY_F(1)) && ch <= static_cast<std::uint32_t>(KEY_F(10)))
          return Key::Extended(static_cast<std::uint8_t>(59 + ch - KEY_F(1)));
        return std::nullopt;
    }
  }
  if (kind != OK) return std::nullopt;
  if (ch == 127) return Key::Ascii(8);
  if (ch == '\n') return Key::Ascii(13);
  if (ch < 128) return Key::Ascii(static_cast<std::uint8_t>(ch));
  // Other characters have no place in the program's fields and menus.
  return std::nullopt;
}

void PutCursesGlyph(int row, int col, char32_t glyph, unsigned attrs, short pair) {
  wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
  cchar_t cc;
  setcchar(&cc, text, static_cast<attr_t>(attrs), pair, nullptr);
  mvadd_wch(row, col, &cc);
}

}  // namespace vtx
