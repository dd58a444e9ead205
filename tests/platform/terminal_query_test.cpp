// The start-up question to the terminal: the replies told from keys typed
// among them, the decision made as soon as the cursor report is in (not at
// the end of a time-out, on a terminal that never answers the attributes
// query), and nothing sent at all when VTX_GRAPHICS decides.
#include "platform/terminal/terminal_query.h"
#include "platform/terminal/linux_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "platform/terminal/sixel.h"

namespace vtx {
namespace {

constexpr const char* kSixelAttributes = "\033[?63;1;4;22c";  // a VT340-like terminal
constexpr const char* kPlainAttributes = "\033[?1;2c";        // a VT100 with advanced video
constexpr const char* kCursorReport = "\033[24;1R";

struct ReplyCase {
  const char* Name;
  std::string Bytes;  // what the terminal sent, keys among it
  bool Done;          // the cursor report is in
  std::string Attributes;
  std::string TypedAhead;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.Name; }

class TerminalReplies : public ::testing::TestWithParam<ReplyCase> {};

void ExpectAnswers(const TerminalReplyScanner& scanner, const ReplyCase& c) {
  const TerminalAnswers answers = scanner.Answers();
  EXPECT_EQ(scanner.Done(), c.Done);
  EXPECT_EQ(answers.Complete, c.Done);
  EXPECT_EQ(answers.Attributes, c.Attributes);
  EXPECT_EQ(answers.TypedAhead, c.TypedAhead);
}

TEST_P(TerminalReplies, AreToldFromTypedKeysWholeOrByteByByte) {
  const ReplyCase& c = GetParam();
  TerminalReplyScanner whole;
  whole.Feed(c.Bytes);
  ExpectAnswers(whole, c);
  TerminalReplyScanner pieces;
  for (char b : c.Bytes) pieces.Feed(std::string_view(&b, 1));
  SCOPED_TRACE("byte by byte");
  ExpectAnswers(pieces, c);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalReplies,
    ::testing::Values(
        ReplyCase{"SixelThenCursor", std::string(kSixelAttributes) + kCursorReport, true, kSixelAttributes, ""},
        ReplyCase{"PlainThenCursor", std::string(kPlainAttributes) + kCursorReport, true, kPlainAttributes, ""},
        // A terminal that ignores the attributes query: decided by the report.
        ReplyCase{"OnlyTheCursor", kCursorReport, true, "", ""},
        // The report follows the attributes: not done yet.
        ReplyCase{"AttributesSoFar", kSixelAttributes, false, kSixelAttributes, ""},
        ReplyCase{"Nothing", "", false, "", ""},
        ReplyCase{"KeysAroundTheReplies", "ab" + std::string(kSixelAttributes) + "c" + kCursorReport + "d", true,
                  kSixelAttributes, "abcd"},
        // A key's own sequence is a key, not a reply.
        ReplyCase{"ArrowKeyFirst", "\033[A" + std::string(kPlainAttributes) + kCursorReport, true, kPlainAttributes,
                  "\033[A"},
        ReplyCase{"EscapeKeyFirst", "\033" + std::string(kCursorReport), true, "", "\033"},
        ReplyCase{"PrivateSequenceThatIsNoReply", "\033[?1;2$y" + std::string(kCursorReport), true, "", "\033[?1;2$y"},
        ReplyCase{"ReportWithoutColumn", "\033[5R" + std::string(kCursorReport), true, "", "\033[5R"},
        // A sequence still open when the waiting ends is handed on as keys.
        ReplyCase{"CutOff", "x\033[?63;4", false, "", "x\033[?63;4"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A pseudo-terminal the test plays the terminal on: the program's side is
// the slave, raw, so that nothing the test sends is echoed back to it.
class PlayedTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(slave_, &tio), 0);
    cfmakeraw(&tio);
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &tio), 0);
  }
  void TearDown() override {
    if (player_.joinable()) player_.join();
    close(master_);
    close(slave_);
  }

  // Reads the query off the wire, then sends the answer, as a terminal does.
  void AnswerWith(std::string answer) {
    player_ = std::thread([this, answer] {
      std::string got;
      char buffer[64];
      while (got.size() < kTerminalQuery.size()) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
      }
      query_ = got;
      if (!answer.empty()) {
        const ssize_t wrote = write(master_, answer.data(), answer.size());
        (void)wrote;
      }
    });
  }

  // What the program side sent that the test has not read.
  std::string Unread() {
    std::string got;
    pollfd fd{master_, POLLIN, 0};
    char buffer[64];
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  int master_ = -1, slave_ = -1;
  std::thread player_;
  std::string query_;
};

// The bound is far beyond any answer through a pty: a terminal that
// answered is decided by its answer, so the answers are complete.
constexpr int kFarBoundMs = 20000;

TEST_F(PlayedTerminal, ATerminalThatIgnoresTheAttributesQueryIsDecidedByItsCursorReport) {
  AnswerWith(std::string("q") + kCursorReport);
  const TerminalAnswers answers = AskTerminal(slave_, slave_, kFarBoundMs);
  player_.join();
  EXPECT_EQ(query_, kTerminalQuery);
  EXPECT_TRUE(answers.Complete);
  EXPECT_EQ(answers.Attributes, "");
  EXPECT_EQ(answers.TypedAhead, "q");
}

TEST_F(PlayedTerminal, ASixelTerminalIsTakenAtItsWordAndTheKeysTypedMeanwhileKept) {
  termios before{};
  ASSERT_EQ(tcgetattr(slave_, &before), 0);
  AnswerWith("k" + std::string(kSixelAttributes) + kCursorReport);
  std::string typedAhead;
  EXPECT_TRUE(ChooseSixel(GraphicsOutput::Ask, slave_, slave_, typedAhead, kFarBoundMs));
  player_.join();
  EXPECT_EQ(query_, kTerminalQuery);
  EXPECT_EQ(typedAhead, "k");
  // The terminal's settings are given back as they were (the question reads
  // with VMIN 0).
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

TEST_F(PlayedTerminal, ATerminalWithoutSixelGetsBraille) {
  AnswerWith(std::string(kPlainAttributes) + kCursorReport);
  std::string typedAhead;
  EXPECT_FALSE(ChooseSixel(GraphicsOutput::Ask, slave_, slave_, typedAhead, kFarBoundMs));
  player_.join();
  EXPECT_EQ(typedAhead, "");
}

// A terminal that answers nothing at all: the bound ends the wait (short
// here; the outcome is the same however long it is).
TEST_F(PlayedTerminal, ATerminalThatAnswersNothingGetsBraille) {
  AnswerWith("");
  std::string typedAhead;
  EXPECT_FALSE(ChooseSixel(GraphicsOutput::Ask, slave_, slave_, typedAhead, 20));
  player_.join();
  EXPECT_EQ(query_, kTerminalQuery);
}

TEST_F(PlayedTerminal, NothingIsAskedWhenTheSettingDecides) {
  for (GraphicsOutput setting : {GraphicsOutput::Sixel, GraphicsOutput::Braille}) {
    std::string typedAhead;
    EXPECT_EQ(ChooseSixel(setting, slave_, slave_, typedAhead, kFarBoundMs), setting == GraphicsOutput::Sixel);
    EXPECT_EQ(Unread(), "");
  }
}

TEST_F(PlayedTerminal, SomethingThatIsNoTerminalIsAskedNothing) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const TerminalAnswers answers = AskTerminal(pipeFds[0], slave_, kFarBoundMs);
  EXPECT_FALSE(answers.Complete);
  EXPECT_EQ(Unread(), "");
  close(pipeFds[0]);
  close(pipeFds[1]);
}

struct SettingCase {
  const char* Name;
  const char* Value;  // nullptr: VTX_GRAPHICS not set
  GraphicsOutput Output;
};
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.Name; }

class GraphicsSetting : public ::testing::TestWithParam<SettingCase> {};

// Any value the variable is set to decides without the terminal.
TEST_P(GraphicsSetting, AsksTheTerminalOnlyWhenNotSet) {
  EXPECT_EQ(GraphicsOutputSetting(GetParam().Value), GetParam().Output);
}

INSTANTIATE_TEST_SUITE_P(Cases, GraphicsSetting,
                         ::testing::Values(SettingCase{"Sixel", "sixel", GraphicsOutput::Sixel},
                                           SettingCase{"SixelInCapitals", "SIXEL", GraphicsOutput::Sixel},
                                           SettingCase{"Braille", "braille", GraphicsOutput::Braille},
                                           SettingCase{"AnotherValue", "auto", GraphicsOutput::Braille},
                                           SettingCase{"Empty", "", GraphicsOutput::Ask},
                                           SettingCase{"NotSet", nullptr, GraphicsOutput::Ask}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
