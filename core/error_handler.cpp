/*
 * Decides what happens when a step fails: one table gives the known error numbers a message and a
 * reaction, and ErrorHandler acts on it. It looks at the mode in ctx.error first; in probe mode
 * the number is only recorded there, otherwise the message goes out through ctx.alerts and the
 * step is skipped, retried or the program ended by an exception. ProbeScope switches that shared
 * state to probe mode and later puts back the copy it took, so nested scopes must end in reverse
 * order of their creation.
 */
#include "core/error_handler.h"

#include <map>

#include "core/context.h"

namespace vtx {

namespace {

struct ErrorEntry {
  const char* Message;
  ErrorReaction Reaction;
};

// Built on the first call and shared by later ones, so the returned reference stays valid between
// calls.
const std::map<int, ErrorEntry>& ErrorTable() {
  using R = ErrorReaction;
  static const std::map<int, ErrorEntry> table = {
      {3, {"RETURN Without GOSUB, Fatal Error, Program Aborting", R::End}},
      {4, {"Out Of DATA, Fatal Error, Program Aborting", R::End}},
      {5, {"Illegal Function Call, Attempting to Resume", R::Skip}},
      {6, {"Overflow, Fatal Error, Program Aborting", R::End}},
      {7, {"Out Of Memory, Fatal Error, Program Aborting", R::End}},
      {9, {"Subscript Out Of Range, Fatal Error, Program Aborting", R::End}},
      {11, {"Division By Zero, Fatal Error, Program Aborting", R::End}},
      {14, {"Out Of String Space, Fatal Error, Program Aborting", R::End}},
      {16, {"String Formula Too Complex, Fatal Error, Program Aborting", R::End}},
      {19, {"No RESUME, Fatal Error, Program Aborting", R::End}},
      {20, {"RESUME Without Error, Fatal Error, Program Aborting", R::End}},
      {24, {"Device Timeout Error, Check for Proper Cabling", R::Retry}},
      {25, {"Device Fault, Fatal Error, Program Aborting", R::End}},
      {27, {"Out Of Paper, Please Put Paper In Printer And Turn On Printer", R::Retry}},
      {39, {"CASE ELSE Expected, Fatal Error, Program Aborting", R::End}},
      {40, {"Variable Required, Fatal Error, Program Aborting", R::End}},
      {50, {"FIELD Overflow, Fatal Error, Program Aborting", R::End}},
      {51, {"Internal Error, Fatal Error, Program Aborting", R::End}},
      {52, {"Bad File Name Or Number, Fatal Error, Program Aborting", R::End}},
      {53, {"File Not Found, Fatal Error, Program Aborting", R::End}},
      {54, {"Bad File Mode, Fatal Error, Program Aborting", R::End}},
      {55, {"File Already Open, Fatal Error, Program Aborting", R::End}},
      {56, {"FIELD Statement Active, Fatal Error, Program Aborting", R::End}},
      {57, {"Device I/O Error, Fatal Error, Program Aborting", R::End}},
      {58, {"File Aready Exists, Fatal Error, Program Aborting", R::End}},
      {59, {"Bad Record Length, Fatal Error, Program Aborting", R::End}},
      {61, {"Disk Full, Fatal Error, Program Aborting", R::End}},
      {62, {"Input Past  Of File, Fatal Error, Program Aborting", R::End}},
      {63, {"Bad Record Number, Fatal Error, Program Aborting", R::End}},
      {64, {"Bad File Name, Fatal Error, Program Aborting", R::End}},
      {67, {"Too Many Files, Fatal Error, Program Aborting", R::End}},
      {68, {"Device Unavailable, Fatal Error, Program Aborting", R::End}},
      {69, {"Communications-Buffer OverFlow, Fatal Error, Program Aborting", R::End}},
      {70, {"Permission Denied, Please Remove Write Protect Tab From The Disk", R::Retry}},
      {71, {"Disk Not Ready, Please Put A Disk In The Drive", R::Retry}},
      {72, {"Disk-Media Error, Fatal Error, Program Aborting", R::End}},
      {73, {"Advanced Feature Unavailable, Fatal Error, Program Aborting", R::End}},
      {74, {"Rename Across Disks, Fatal Error, Program Aborting", R::End}},
      {75, {"Path/File Access Error, Fatal Error, Program Aborting", R::End}},
      {76, {"Path Not Found, Fatal Error, Program Aborting", R::End}},
  };
  return table;
}

}  // namespace

// A number without an entry gets a fatal text, matching the End that ErrorReactionOf gives it. The
// digits keep a sign place: 99 becomes " 99", while -1 stays "-1".
std::string ErrorMessage(ErrorNumber error) {
  const int number = error.Value();
  auto it = ErrorTable().find(number);
  if (it != ErrorTable().end()) return it->second.Message;
  // The number as a printed number: the sign place, then the digits.
  std::string digits = number < 0 ? std::to_string(number) : " " + std::to_string(number);
  return "No Message Available, Error Number: " + digits + ", Fatal Error, Program Aborting";
}

ErrorReaction ErrorReactionOf(ErrorNumber number) {
  auto it = ErrorTable().find(number.Value());
  return it != ErrorTable().end() ? it->second.Reaction : ErrorReaction::End;
}

void InstallErrorHandler(Context& ctx) { ctx.error = ErrorState{}; }

ErrorOutcome ErrorHandler(Context& ctx, ErrorNumber number) {
  if (ctx.error.ErrorMode != HandlerMode::Correct) {
    // A later failure in the same probe overwrites the number of an earlier one. Skip makes
    // Guarded return false at once, so even a number marked Retry, such as 71, is tried only once
    // here.
    ctx.error.ProbeFailed = true;
    ctx.error.ProbeErrorNumber = number;
    return ErrorOutcome::Skip;
  }
  // The test is needed because calling an empty std::function throws std::bad_function_call.
  const auto show = [&](AlertWait wait) {
    if (ctx.alerts) ctx.alerts(ErrorMessage(number), wait);
  };
  switch (ErrorReactionOf(number)) {
    case ErrorReaction::Skip: show(AlertWait::Pause); return ErrorOutcome::Skip;
    case ErrorReaction::Retry:
      // Nobody to press the key that asks for the retry (a context with no
      // screen, as the export's): trying again at once would never end.
      if (!ctx.alerts) break;
      show(AlertWait::Key);
      // Guarded now runs the whole step again from its beginning.
      return ErrorOutcome::Retry;
    case ErrorReaction::End: break;
  }
  // Reached for End and for a Retry that has no display. The message is shown before the throw,
  // while the caller's scopes still stand.
  show(AlertWait::Final);
  throw FatalError(number, ErrorMessage(number));
}

// The state is copied before the body clears it, so an enclosing probe's mode and record survive.
ProbeScope::ProbeScope(Context& ctx) : ctx_(ctx), saved_(ctx.error) {
  ctx_.error.ProbeFailed = false;
  ctx_.error.ProbeErrorNumber = kNoError;
  ctx_.error.ErrorMode = HandlerMode::Check;
}

void ProbeScope::End() {
  // The destructor calls End again after an early call; a second restore would wipe out whatever
  // was recorded in between.
  if (ended_) return;
  ended_ = true;
  // The results must be taken out before the restore below overwrites them.
  failed_ = ctx_.error.ProbeFailed;
  errorNumber_ = failed_ ? ctx_.error.ProbeErrorNumber : kNoError;
  ctx_.error = saved_;
}

// Reads the live record while the probe runs and the kept copy afterwards, when the shared state
// belongs to the surrounding code again.
bool ProbeScope::Failed() const { return ended_ ? failed_ : ctx_.error.ProbeFailed; }

ErrorNumber ProbeScope::ErrorNumber() const {
  if (ended_) return errorNumber_;
  return ctx_.error.ProbeFailed ? ctx_.error.ProbeErrorNumber : kNoError;
}

}  // namespace vtx
