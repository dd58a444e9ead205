// The question put to the terminal at start-up, before the program takes
// it: whether it speaks sixel. The device attributes query is followed by the
// cursor position query, which every terminal of the kind the program runs
// on answers, and in order: once the cursor report is in, any attributes
// reply has come before it, and the decision is made at once, on a local
// terminal or one a round trip away. Only a terminal that answers neither
// waits out the bound.
#pragma once

#include <string>
#include <string_view>

namespace vtx {

// How the graphics screens are shown, by VTX_GRAPHICS ("sixel" or
// "braille", any case; another value: braille; nullptr or empty: ask the
// terminal).
enum class GraphicsOutput { Ask, Sixel, Braille };
GraphicsOutput GraphicsOutputSetting(const char* vtxGraphicsEnv);

// Device attributes (DA), then the cursor position report (DSR 6).
inline constexpr std::string_view kTerminalQuery = "\033[c\033[6n";

// How long a terminal that answers neither query may take. Long enough for
// a slow remote link: an answer that came after the program stopped
// listening would be read as keys, its ESC first.
inline constexpr int kTerminalAnswerBoundMs = 1000;

struct TerminalAnswers {
  std::string Attributes;  // the device attributes reply, "" when none came
  std::string TypedAhead;  // every other byte, in order: keys typed meanwhile
  bool Complete = false;   // the cursor report came: nothing more is on its way
};

// Takes the bytes the terminal sends after kTerminalQuery, in pieces as
// they come, and tells the replies from the keys typed among them.
class TerminalReplyScanner {
 public:
  void Feed(std::string_view bytes);
  bool Done() const { return done_; }
  // What came so far; the bytes of a sequence not yet ended count as keys.
  TerminalAnswers Answers() const;

 private:
  void Scan();

  std::string bytes_;
  std::size_t scanned_ = 0;
  std::string attributes_;
  std::string typedAhead_;
  bool done_ = false;
};

// Sends kTerminalQuery to outFd and reads the answers from inFd (echo off,
// byte by byte) until the cursor report comes or boundMs have passed. An
// inFd that is no terminal is asked nothing.
TerminalAnswers AskTerminal(int inFd, int outFd, int boundMs = kTerminalAnswerBoundMs);

// Whether the graphics screens are shown as sixel images: by the setting
// when there is one (nothing is sent to the terminal then), else by the
// terminal's answer. Keys typed during the question go to typedAhead.
bool ChooseSixel(GraphicsOutput setting, int inFd, int outFd, std::string& typedAhead,
                 int boundMs = kTerminalAnswerBoundMs);

}  // namespace vtx
