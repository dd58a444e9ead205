#include "core/error_handler.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "tests/support/world.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using test::World;

TEST(ErrorHandler, ProbeModeRecordsSilentlyAndTheScopeKeepsTheResult) {
  World w;
  RestoreTitleLine(w.ctx);
  std::string before = w.Row(1);
  ProbeScope probe(w.ctx);
  EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Check);
  EXPECT_FALSE(Guarded(w.ctx, [] { return ErrorNumber(68); }));
  EXPECT_FALSE(Guarded(w.ctx, [] { return ErrorNumber(57); }));  // later steps still run and overwrite the number
  EXPECT_TRUE(Guarded(w.ctx, [] { return kNoError; }));          // a success does not clear the failure
  probe.End();
  EXPECT_TRUE(probe.Failed());
  EXPECT_EQ(probe.ErrorNumber(), ErrorNumber(57));
  EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Correct);
  EXPECT_EQ(w.Row(1), before);
  EXPECT_TRUE(w.host.Tones().empty());
  probe.End();  // ending twice changes nothing
  EXPECT_EQ(probe.ErrorNumber(), ErrorNumber(57));
  ProbeScope next(w.ctx);  // a new probe starts clean
  EXPECT_FALSE(next.Failed());
  EXPECT_EQ(next.ErrorNumber(), kNoError);
}

TEST(ErrorHandler, AProbeInsideAProbeGivesTheOuterOneItsStateBack) {
  World w;
  ProbeScope outer(w.ctx);
  Guarded(w.ctx, [] { return ErrorNumber(68); });
  {
    ProbeScope inner(w.ctx);
    EXPECT_FALSE(inner.Failed());  // the inner probe does not see the outer failure
    Guarded(w.ctx, [] { return ErrorNumber(24); });
    EXPECT_TRUE(inner.Failed());
  }
  EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Check);
  EXPECT_TRUE(outer.Failed());
  EXPECT_EQ(outer.ErrorNumber(), ErrorNumber(68));  // not the inner probe's 24
  outer.End();
  EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Correct);
  EXPECT_FALSE(w.ctx.error.ProbeFailed);
}

TEST(ErrorHandler, AProbeLeftByAnExceptionEndsProbeMode) {
  World w;
  try {
    ProbeScope probe(w.ctx);
    throw std::runtime_error("left early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(w.ctx.error.ErrorMode, HandlerMode::Correct);
  // Normal mode again: a failure is shown.
  w.host.Type("x");
  EXPECT_TRUE(Guarded(w.ctx, [n = 0]() mutable { return n++ == 0 ? ErrorNumber(70) : kNoError; }));
  EXPECT_EQ(w.host.Tones().size(), 2u);
}

TEST(ErrorHandler, SkipShowsTheMessageForASecondThenGoesOn) {
  World w;
  RestoreTitleLine(w.ctx);
  double start = w.host.Elapsed();
  Locate(w.ctx, Row(30), Column(1));  // off the screen
  EXPECT_GE(w.host.Elapsed() - start, 1.0);
  EXPECT_EQ(w.host.Tones().size(), 2u);               // the warning beep
  EXPECT_EQ(w.Row(1).substr(20, 39), kProgramTitle);  // restored after the second
  EXPECT_LE(w.ctx.text.CursorRow, 25);                // the bad move was skipped
}

TEST(ErrorHandler, SkipMessageIsOnTheAlertLineDuringTheWait) {
  World w;
  // No key and a time limit inside the one-second wait: the alert stands.
  w.host.LimitTimeTo(0.5);
  EXPECT_THROW(Locate(w.ctx, Row(0), Column(0)), test::TimeLimitReached);
  std::string msg = "Illegal Function Call, Attempting to Resume";
  EXPECT_EQ(w.Row(1).substr(18, msg.size()), msg);
  EXPECT_EQ(w.Attr(1, 1), MakeAttribute(15, 4));
}

TEST(ErrorHandler, RetryAsksForAKeyAndPerformsTheStepAgainAsOftenAsItFails) {
  World w;
  w.host.Type("ab");
  int attempts = 0;
  EXPECT_TRUE(Guarded(w.ctx, [&] { return ++attempts < 3 ? ErrorNumber(70) : kNoError; }));
  EXPECT_EQ(attempts, 3);
  EXPECT_FALSE(w.host.KeysLeft());
  EXPECT_EQ(w.Row(1).substr(20, 39), kProgramTitle);
}

TEST(ErrorHandler, RetryShowsItsMessageAndWaitsForAKey) {
  World w;
  EXPECT_THROW(Guarded(w.ctx, [] { return ErrorNumber(24); }), test::ScriptEnded);
  std::string msg = "Device Timeout Error, Check for Proper Cabling";
  EXPECT_NE(w.Row(1).find(msg), std::string::npos);
  EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos);
}

TEST(ErrorHandler, EndShowsTheMessageAndEndsTheProgram) {
  World w;
  try {
    Guarded(w.ctx, [] { return ErrorNumber(61); });
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.Number, ErrorNumber(61));
    EXPECT_STREQ(e.what(), "Disk Full, Fatal Error, Program Aborting");
  }
  EXPECT_NE(w.Row(1).find("Disk Full, Fatal Error, Program Aborting"), std::string::npos);
  EXPECT_EQ(w.ctx.text.CursorRow, 2);
}

TEST(ErrorHandler, MessagesAndReactionsOfTheTable) {
  struct Case {
    int Number;
    const char* Message;
    ErrorReaction Reaction;
  };
  const Case cases[] = {
      {5, "Illegal Function Call, Attempting to Resume", ErrorReaction::Skip},
      {24, "Device Timeout Error, Check for Proper Cabling", ErrorReaction::Retry},
      {27, "Out Of Paper, Please Put Paper In Printer And Turn On Printer", ErrorReaction::Retry},
      {58, "File Aready Exists, Fatal Error, Program Aborting", ErrorReaction::End},
      {62, "Input Past  Of File, Fatal Error, Program Aborting", ErrorReaction::End},
      {70, "Permission Denied, Please Remove Write Protect Tab From The Disk", ErrorReaction::Retry},
      {71, "Disk Not Ready, Please Put A Disk In The Drive", ErrorReaction::Retry},
      {10, "No Message Available, Error Number:  10, Fatal Error, Program Aborting", ErrorReaction::End},
      {60, "No Message Available, Error Number:  60, Fatal Error, Program Aborting", ErrorReaction::End},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessage(ErrorNumber(c.Number)), c.Message) << c.Number;
    EXPECT_EQ(ErrorReactionOf(ErrorNumber(c.Number)), c.Reaction) << c.Number;
  }
}

// An error number is made on purpose only: a count, a descriptor or a
// byte count handed back where an error belongs does not compile.
static_assert(!std::is_convertible_v<int, ErrorNumber>);
static_assert(!std::is_convertible_v<ErrorNumber, int>);
static_assert(!kNoError && static_cast<bool>(kDiskFull));
static_assert(ErrorNumber() == kNoError && kDiskFull.Value() == 61);

TEST(ErrorHandler, ErrnoMapsToTheNumbersCallersTest) {
  EXPECT_EQ(ErrorNumberFromErrno(ENOENT), ErrorNumber(53));
  EXPECT_EQ(ErrorNumberFromErrno(ENOTDIR), ErrorNumber(76));
  EXPECT_EQ(ErrorNumberFromErrno(EACCES), ErrorNumber(70));
  EXPECT_EQ(ErrorNumberFromErrno(EROFS), ErrorNumber(70));
  EXPECT_EQ(ErrorNumberFromErrno(ENOSPC), ErrorNumber(61));
  EXPECT_EQ(ErrorNumberFromErrno(EIO), ErrorNumber(57));
  EXPECT_EQ(ErrorNumberFromErrno(EISDIR), ErrorNumber(75));
}

// Without a display attached (a context with no screen) a failure is
// handled unseen: skipped when the handler skips, and the end of the program
// where it would wait for a key to try again, which nobody can press.
TEST(ErrorHandler, WithoutADisplayARetryEndsInsteadOfTryingForEver) {
  World w;
  w.ctx.alerts = nullptr;
  EXPECT_EQ(ErrorHandler(w.ctx, ErrorNumber(5)), ErrorOutcome::Skip);
  int tries = 0;
  EXPECT_THROW(Guarded(w.ctx, [&] { return ++tries < 1000 ? ErrorNumber(70) : kNoError; }), FatalError);
  EXPECT_EQ(tries, 1);
  EXPECT_TRUE(w.host.Tones().empty());
}

}  // namespace
}  // namespace vtx
