// The key decoder on an ncurses screen fed from a pipe, as a terminal feeds
// it: a character that is not valid UTF-8 must not hold back the keys that
// came with it in ncurses' own buffer, where poll() never sees them.
#include "platform/curses_io.h"

#define NCURSES_WIDECHAR 1
#include <fcntl.h>
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vtx {
namespace {

struct BurstCase {
  const char* Name;
  std::string Bytes;      // what the terminal sent at once
  std::vector<Key> Keys;  // the PC keys the program must get
};

void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.Name; }

class CursesBurst : public ::testing::TestWithParam<BurstCase> {
 protected:
  void SetUp() override {
    savedLocale_ = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
    ASSERT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    in_ = fdopen(fds_[0], "r");
    out_ = std::fopen("/dev/null", "w");
    // newterm makes the new screen the current one.
    screen_ = newterm("xterm-256color", out_, in_);
    if (screen_ == nullptr) GTEST_SKIP() << "no xterm-256color terminal description here";
    SetUpCursesInput();
    set_escdelay(0);  // the whole burst is in the pipe before it is read
  }
  void TearDown() override {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    close(fds_[1]);
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }

  // The keys of the burst, read as LinuxTerminal::Read does, asked again
  // while the pipe has bytes (as the event pump, woken by poll(), does).
  std::vector<Key> Keys(const std::string& bytes) {
    EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    std::vector<Key> keys;
    for (int guard = 0; guard < 100; ++guard) {
      std::uint32_t ch = 0;
      const int kind = NextCursesInput(ch);
      int unread = 0;
      ioctl(fds_[1], FIONREAD, &unread);
      if (kind == ERR && unread > 0) continue;
      if (kind == ERR) break;
      if (std::optional<Key> key = PcKeyFromCurses(kind, ch)) keys.push_back(*key);
    }
    return keys;
  }

  std::string savedLocale_;
  int fds_[2] = {-1, -1};
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  SCREEN* screen_ = nullptr;
};

TEST_P(CursesBurst, EveryKeyComesOutAtOnce) {
  const BurstCase& c = GetParam();
  EXPECT_EQ(Keys(c.Bytes), c.Keys);
  // Nothing is left in ncurses for a later key press to bring out.
  wint_t ch = 0;
  EXPECT_EQ(get_wch(&ch), ERR);
}

const Key kHome = Key::Extended(scan::Home);
const Key kBackspace = Key::Ascii(8);

INSTANTIATE_TEST_SUITE_P(
    Bursts, CursesBurst,
    ::testing::Values(BurstCase{"plain_text", "ab 1", {Key::Ascii('a'), Key::Ascii('b'), Key::Ascii(' '), Key::Ascii('1')}},
                      BurstCase{"home_and_end_extra_forms", "\033[1~\033[F", {kHome, Key::Extended(scan::End)}},
                      BurstCase{"stray_continuation_byte_before_home", "\x99\033[1~", {kHome}},
                      BurstCase{"escape_then_bad_pair_before_backspace", "\033\xcf\x7f", {Key::Ascii(27), kBackspace}}),
    [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
