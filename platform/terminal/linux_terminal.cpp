#include "platform/terminal/linux_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/graphics.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/short_screen.h"
#include "platform/terminal/sixel.h"
#include "platform/terminal/terminal_query.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/terminal_strings.h"
#include "platform/terminal/terminal_writer.h"

namespace vtx {

namespace {

// How long the rest of a key's sequence may take after its ESC: a lone ESC
// is the Escape key once this has passed with nothing more.
constexpr int kEscapeDelayMs = 25;

// How long the way out waits for a terminal that takes nothing (a stalled
// link, a frozen emulator) before it gives the modes back regardless.
constexpr int kLeaveDrainMs = 2000;

// The terminal's output on a descriptor of its own that never blocks: the
// flag belongs to the open file, and the one inherited is the shell's too,
// which must stay as it was. Where no second open is possible, the
// inherited descriptor is used as it is.
int NonBlockingOutput(int outFd) {
  const std::string path = "/proc/self/fd/" + std::to_string(outFd);
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return fd >= 0 ? fd : outFd;
}

const char* TermName() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

// Colours as the terminal has them: sixteen foregrounds on sixteen
// backgrounds (the graphics screens have bright backgrounds, such as the EGA
// graph's white) where it has the colours and pairs for it, else eight with
// bright foregrounds in bold; none where it has no colours or NO_COLOR (set
// and not empty) asks for none (highlights in reverse video then).
ColourMode ColourModeOf(const TerminalStrings& s) {
  const char* noColor = std::getenv("NO_COLOR");
  if (noColor != nullptr && *noColor != '\0') return ColourMode::None;
  if (s.Colors < 8 || s.Setaf.empty() || s.Setab.empty()) return ColourMode::None;
  return s.Colors >= 16 && s.Pairs > 256 ? ColourMode::Sixteen : ColourMode::Eight;
}

}  // namespace

std::string TerminalTypeProblem() {
  const std::string term = TermName();
  if (term.empty()) return "no terminal type is set (TERM): a full-screen one is needed";
  std::optional<TerminalStrings> strings = LoadTerminalStrings(term);
  if (!strings) return "terminal type \"" + term + "\" is not known here: a full-screen one is needed";
  if (strings->Cup.empty())
    return "terminal type \"" + term + "\" cannot place the cursor: a full-screen one is needed";
  return {};
}

LinuxTerminal::LinuxTerminal(int inFd, int outFd) : inFd_(inFd), outFd_(outFd), writeFd_(NonBlockingOutput(outFd)) {
  // The locale's character set only: it says whether the terminal takes
  // UTF-8. Numbers stay in the C locale's form, as the instrument and the
  // files write them (a decimal comma would read ".050" as 0).
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::optional<TerminalStrings> strings = LoadTerminalStrings(TermName());
  if (!strings) strings = TerminalStrings{};  // refused before: main asks TerminalTypeProblem first
  std::string typedAhead;
  sixel_ = ChooseSixel(GraphicsOutputSetting(std::getenv("VTX_GRAPHICS")), inFd_, outFd_, typedAhead);
  writer_ = std::make_unique<TerminalWriter>(*strings, ColourModeOf(*strings));
  keys_ = std::make_unique<KeyDecoder>(strings->Keys, utf8_);
  keys_->Feed(typedAhead);
  haveSaved_ = tcgetattr(inFd_, &saved_) == 0;
  InstallTerminalSignals();
  AskSize();
  open_ = true;
  TakeTerminal();
}

LinuxTerminal::~LinuxTerminal() {
  Close();
  if (writeFd_ != outFd_) close(writeFd_);
}

// Keys one by one as typed, unechoed, Return as CR; Ctrl-C still
// interrupts. Ctrl-S would stop every screen write (and with it a sampling
// run) until Ctrl-Q, and Ctrl-\ would kill the program without giving the
// terminal back: both become ordinary keys. Output goes as it is sent (a
// line feed moves down only).
void LinuxTerminal::TakeTerminal() {
  if (haveSaved_) {
    termios tio = saved_;
    tio.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    tio.c_lflag |= ISIG;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXANY | ICRNL | INLCR | IGNCR);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_cc[VQUIT] = _POSIX_VDISABLE;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    tcsetattr(inFd_, TCSADRAIN, &tio);
  }
  Send(writer_->Enter());
  taken_ = true;
}

void LinuxTerminal::GiveTerminalBack() {
  if (!taken_) return;
  held_ = Held::Nothing;
  Send(writer_->Leave());
  DrainFor(kLeaveDrainMs);
  // At once rather than after the output drains: a terminal that takes
  // nothing would never let the modes go back. What was written has had
  // its output processing already (it is done as a byte is written).
  if (haveSaved_) tcsetattr(inFd_, TCSANOW, &saved_);
  taken_ = false;
}

void LinuxTerminal::Close() {
  if (!open_) return;
  GiveTerminalBack();
  open_ = false;
}

// Every byte goes out in order; what the terminal cannot take now waits in
// pending_ for the next chance, and the program goes on meanwhile.
void LinuxTerminal::Send(const std::string& bytes) {
  pending_ += bytes;
  Flush();
}

void LinuxTerminal::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t wrote = write(writeFd_, pending_.data() + done, pending_.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      done = pending_.size();  // the terminal is gone; the waiter ends the program
    }
  }
  pending_.erase(0, done);
}

void LinuxTerminal::DrainFor(int maxMs) {
  for (int left = maxMs; !pending_.empty() && left > 0; left -= 50) {
    pollfd fd{writeFd_, POLLOUT, 0};
    poll(&fd, 1, 50);
    Flush();
  }
}

bool LinuxTerminal::StillSending() {
  Flush();
  return !pending_.empty();
}

int LinuxTerminal::PendingOutputFd() const { return pending_.empty() ? -1 : writeFd_; }

// What waits goes on to the terminal (all of it, whether a screen is held
// back or not: the waiter watches for room as long as any waits); once the
// terminal has taken everything, the newest screen held back meanwhile.
void LinuxTerminal::ShowHeld() {
  if (StillSending() || held_ == Held::Nothing) return;
  const Held what = held_;
  held_ = Held::Nothing;
  if (what == Held::Picture) ShowPicture();
  else Present(last_);
}

void LinuxTerminal::AskSize() {
  winsize size{};
  if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    cols_ = size.ws_col;
  }
  // The scroll region given back spans the terminal's rows, not the screen's;
  // columns past the screen's stay in the terminal's own colours.
  writer_->SetScreenRows(rows_);
  writer_->SetScreenCols(cols_);
}

// 80 x 24 is enough: such a terminal shows the screen folded (short_screen.h).
bool LinuxTerminal::LargeEnough() const { return rows_ >= kShortScreenRows && cols_ >= kScreenCols; }

void LinuxTerminal::ShowTooSmallNotice() {
  const std::string size = std::to_string(cols_) + " x " + std::to_string(rows_);
  Send(writer_->Notice({"VTX needs a terminal of at least 80 x 24.",
                        "This one is " + size + ": please make it larger."}));
}

void LinuxTerminal::Present(const DisplayGrid& grid) {
  if (!open_ || !taken_) return;
  last_ = grid;
  // A terminal still busy with an earlier screen gets only the newest one,
  // when it is ready for it: screens are never queued up behind a slow link.
  if (StillSending()) {
    held_ = Held::Grid;
    return;
  }
  held_ = Held::Nothing;
  // The whole screen is drawn anew over an image (the notice's clear removes it).
  if (pictureShown_) Send(writer_->Notice({}));
  pictureShown_ = false;
  if (!LargeEnough()) {
    ShowTooSmallNotice();
    return;
  }
  // 25 rows or more show the screen as it is; 24 show it folded.
  if (rows_ < kScreenRows) {
    Send(writer_->Draw(FoldToShortScreen(grid), kShortScreenRows));
  } else {
    Send(writer_->Draw(grid, kScreenRows));
  }
}

// An image larger than the window would scroll the screen: where the
// terminal tells its size in pixels, such a screen is drawn in braille.
bool LinuxTerminal::PictureFits(const Graphics& screen) const {
  winsize size{};
  if (ioctl(outFd_, TIOCGWINSZ, &size) != 0 || size.ws_xpixel == 0 || size.ws_ypixel == 0) return true;
  return size.ws_xpixel >= screen.Width() && size.ws_ypixel >= screen.Height();
}

bool LinuxTerminal::PresentPicture(const Graphics& screen) {
  if (!open_ || !taken_ || !sixel_ || !LargeEnough() || !PictureFits(screen)) return false;
  lastPicture_ = EncodeSixel(screen);
  if (lastPicture_.empty()) return false;
  if (StillSending()) {
    held_ = Held::Picture;
    return true;
  }
  held_ = Held::Nothing;
  ShowPicture();
  return true;
}

void LinuxTerminal::ShowPicture() {
  if (!pictureShown_) {
    // The cells under the image and past it are blank.
    Send(writer_->Notice({}));
    pictureShown_ = true;
  }
  RepaintPicture();
}

// The image goes from the top left corner, past the cell renderer: it is no
// cell content.
void LinuxTerminal::RepaintPicture() { Send("\033[H" + lastPicture_); }

void LinuxTerminal::Suspend() {
  if (!open_) return;
  GiveTerminalBack();
}

void LinuxTerminal::Resume() {
  if (!open_) return;
  TakeTerminal();
  // A size change while a shell had the terminal signalled the shell's
  // process group, perhaps not ours: the size is asked for afresh.
  TakeResize();
  AskSize();
  writer_->Invalidate();
  RepresentLast();
}

// After a resize or a shell: what was on show, drawn again.
void LinuxTerminal::RepresentLast() {
  Send(writer_->Notice({}));
  if (pictureShown_ && LargeEnough()) {
    RepaintPicture();
    return;
  }
  pictureShown_ = false;
  Present(last_);
}

// What the terminal has sent, into the decoder: nothing waited for unless
// waitMs is more than 0 (the rest of an escape sequence).
void LinuxTerminal::ReadWaitingBytes(int waitMs) {
  for (int wait = waitMs;; wait = 0) {
    pollfd fd{inFd_, POLLIN, 0};
    const int rc = poll(&fd, 1, wait);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0 || !(fd.revents & POLLIN)) return;
    char bytes[256];
    const ssize_t got = read(inFd_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // the terminal is gone: the waiter's poll sees it
    keys_->Feed(std::string_view(bytes, static_cast<std::size_t>(got)));
  }
}

std::optional<Key> LinuxTerminal::Read() {
  const bool stop = TakeStop();
  bool resized = TakeResize();
  if (!open_ || !taken_) return std::nullopt;
  if (stop) {
    // Ctrl-Z: the terminal given back while the program is stopped, and
    // taken again (at whatever size it has now) once it is continued.
    GiveTerminalBack();
    StopAsAsked();
    TakeTerminal();
    resized = true;
  }
  if (resized) {
    AskSize();
    writer_->Invalidate();
    RepresentLast();
  }
  ShowHeld();
  ReadWaitingBytes(0);
  for (;;) {
    std::optional<Key> key = keys_->Next();
    if (!key && keys_->Pending()) {
      ReadWaitingBytes(kEscapeDelayMs);
      key = keys_->Next();
      if (!key && keys_->Pending()) {
        keys_->Flush();
        key = keys_->Next();
      }
    }
    if (!key) return std::nullopt;
    // Under the too-small notice the screen the keys would act on is
    // hidden: they are dropped, not acted on blind.
    if (!LargeEnough()) continue;
    return key;
  }
}

void LinuxTerminal::Start(int, double) {
  if (open_ && taken_) Send("\a");
}

}  // namespace vtx
