#include "platform/linux_terminal.h"

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/graphics.h"
#include "platform/curses_io.h"
#include "platform/short_screen.h"
#include "platform/sixel.h"
#include "platform/terminal_query.h"

namespace vtx {

namespace {

// PC colour number -> curses colour.
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

std::string TerminalTypeProblem() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "no terminal type is set (TERM): a full-screen one is needed";
  int err = 0;
  if (setupterm(term, STDOUT_FILENO, &err) != OK)
    return std::string("terminal type \"") + term + "\" is not known here: a full-screen one is needed";
  const char* cup = tigetstr(const_cast<char*>("cup"));
  bool canPlaceCursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!canPlaceCursor)
    return std::string("terminal type \"") + term + "\" cannot place the cursor: a full-screen one is needed";
  return {};
}

LinuxTerminal::LinuxTerminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::string typedAhead;
  sixel_ = ChooseSixel(GraphicsOutputSetting(std::getenv("VTX_GRAPHICS")), STDIN_FILENO, STDOUT_FILENO, typedAhead);
  set_escdelay(25);
  initscr();
  open_ = true;
  for (auto c = typedAhead.rbegin(); c != typedAhead.rend(); ++c) ungetch(static_cast<unsigned char>(*c));
  SetUpCursesInput();
  idlok(stdscr, TRUE);
  TakeOverTerminalControls();
  curs_set(0);
  // NO_COLOR set and not empty asks for no colours: the rendering of a
  // terminal that has none (highlights in reverse video).
  const char* noColor = std::getenv("NO_COLOR");
  if (has_colors() && (noColor == nullptr || *noColor == '\0')) {
    start_color();
    hasColor_ = true;
    // Sixteen foregrounds on sixteen backgrounds (the graphics screens have
    // bright backgrounds, such as the EGA graph's white), where the terminal
    // has the colours and pairs for it.
    fullColor_ = COLORS >= 16 && COLOR_PAIRS > 256;
    if (fullColor_) {
      auto color = [](int pc) { return static_cast<short>(kCursesColor[pc & 7] + (pc >= 8 ? 8 : 0)); };
      for (int fg = 0; fg < 16; ++fg)
        for (int bg = 0; bg < 16; ++bg) init_pair(static_cast<short>(1 + fg * 16 + bg), color(fg), color(bg));
    } else {
      for (int fg = 0; fg < 8; ++fg)
        for (int bg = 0; bg < 8; ++bg)
          if (fg * 8 + bg != 0 && fg * 8 + bg < COLOR_PAIRS)
            init_pair(static_cast<short>(fg * 8 + bg), kCursesColor[fg], kCursesColor[bg]);
    }
  }
}

LinuxTerminal::~LinuxTerminal() { Close(); }

// Ctrl-S would stop every screen write (and with it a sampling run) until
// Ctrl-Q, and Ctrl-\ would kill the program without giving the terminal back.
// Both become ordinary keys; Ctrl-C still interrupts. endwin gives back the
// settings ncurses saved at the start, these included.
void LinuxTerminal::TakeOverTerminalControls() {
  termios tio{};
  if (tcgetattr(STDIN_FILENO, &tio) != 0) return;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXANY);
  tio.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &tio) != 0) return;
  // What ncurses restores after a shell is this mode, not its own copy.
  def_prog_mode();
}

void LinuxTerminal::Close() {
  if (!open_) return;
  curs_set(1);
  endwin();
  open_ = false;
}

int LinuxTerminal::PairFor(int fg, int bg) const {
  if (!hasColor_) return 0;
  if (fullColor_) return 1 + (fg & 15) * 16 + (bg & 15);
  int id = (fg & 7) * 8 + (bg & 7);
  return id < COLOR_PAIRS ? id : 0;
}

// 80 x 24 is enough: such a terminal shows the screen folded (short_screen.h).
bool LinuxTerminal::LargeEnough() const { return LINES >= kShortScreenRows && COLS >= kScreenCols; }

void LinuxTerminal::Invalidate() { shadowValid_ = false; }

void LinuxTerminal::ShowTooSmallNotice() {
  erase();
  std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
  mvaddstr(0, 0, "VTX needs a terminal of at least 80 x 24.");
  mvaddstr(1, 0, ("This one is " + size + ": please make it larger.").c_str());
  refresh();
  Invalidate();
}

void LinuxTerminal::Present(const DisplayGrid& grid) {
  if (!open_) return;
  last_ = grid;
  // The whole screen is drawn anew over an image (a clear removes it).
  if (pictureShown_) Invalidate();
  pictureShown_ = false;
  if (!LargeEnough()) {
    ShowTooSmallNotice();
    return;
  }
  // 25 rows or more show the screen as it is; 24 show it folded.
  const bool shortScreen = LINES < kScreenRows;
  // Only a folded screen is a new grid; a full one is shown as it came.
  DisplayGrid folded;
  if (shortScreen) folded = FoldToShortScreen(grid);
  const DisplayGrid& shown = shortScreen ? folded : grid;
  if (!shadowValid_) clearok(stdscr, TRUE);
  const int rows = shortScreen ? kShortScreenRows : kScreenRows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      const DisplayCell& cell = shown.Cells[r][c];
      if (shadowValid_ && shadow_.Cells[r][c] == cell) continue;
      attr_t attrs = A_NORMAL;
      if (hasColor_ && !fullColor_ && cell.Fg >= 8) attrs |= A_BOLD;
      if (!hasColor_ && (cell.Bg == 7 || cell.Bg == 4)) attrs |= A_REVERSE;
      if (cell.Blink) attrs |= A_BLINK;
      PutCursesGlyph(r, c, cell.Glyph, attrs, static_cast<short>(PairFor(cell.Fg, cell.Bg)));
    }
  shadow_ = shown;
  shadowValid_ = true;
  if (shown.CursorVisible) {
    curs_set(1);
    move(shown.CursorRow - 1, shown.CursorCol - 1);
  } else {
    curs_set(0);
  }
  refresh();
}

// An image larger than the window would scroll the screen: where the
// terminal tells its size in pixels, such a screen is drawn in braille.
bool LinuxTerminal::PictureFits(const Graphics& screen) const {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_xpixel == 0 || size.ws_ypixel == 0) return true;
  return size.ws_xpixel >= screen.Width() && size.ws_ypixel >= screen.Height();
}

bool LinuxTerminal::PresentPicture(const Graphics& screen) {
  if (!open_ || !sixel_ || !LargeEnough() || !PictureFits(screen)) return false;
  lastPicture_ = EncodeSixel(screen);
  if (lastPicture_.empty()) return false;
  if (!pictureShown_) {
    // The cells under the image and past it are blank.
    erase();
    curs_set(0);
    refresh();
    pictureShown_ = true;
  }
  RepaintPicture();
  return true;
}

void LinuxTerminal::RepaintPicture() {
  // Straight to the terminal, past curses: the image is no cell content.
  std::string out = "\033[H" + lastPicture_;
  std::fflush(stdout);
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t wrote = write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EAGAIN) {
      pollfd fd{STDOUT_FILENO, POLLOUT, 0};
      poll(&fd, 1, 1000);
    } else if (wrote < 0 && errno != EINTR) {
      return;  // the terminal is gone; the waiter ends the program
    }
  }
}

void LinuxTerminal::Suspend() {
  if (!open_) return;
  def_prog_mode();
  endwin();
}

void LinuxTerminal::Resume() {
  if (!open_) return;
  reset_prog_mode();
  // A size change while a shell had the terminal signalled the shell's
  // process group, perhaps not ours: the size is asked for afresh.
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      is_term_resized(size.ws_row, size.ws_col))
    resize_term(size.ws_row, size.ws_col);
  Invalidate();
  RepresentLast();
}

// After a resize or a shell: what was on show, drawn again.
void LinuxTerminal::RepresentLast() {
  if (!pictureShown_) {
    Present(last_);
    return;
  }
  clearok(stdscr, TRUE);
  erase();
  refresh();
  if (LargeEnough()) RepaintPicture();
  else {
    pictureShown_ = false;
    Present(last_);
  }
}

std::optional<Key> LinuxTerminal::Read() {
  if (!open_) return std::nullopt;
  for (;;) {
    std::uint32_t ch = 0;
    int kind = NextCursesInput(ch);
    if (kind == ERR) return std::nullopt;
    if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
      Invalidate();
      RepresentLast();
      continue;
    }
    // Under the too-small notice the screen the keys would act on is
    // hidden: they are dropped, not acted on blind.
    if (!LargeEnough()) continue;
    if (std::optional<Key> key = PcKeyFromCurses(kind, ch)) return key;
  }
}

void LinuxTerminal::Start(int, double) {
  if (open_) beep();
}

}  // namespace vtx
