// The one error handler. Every fallible step reports its error number here.
// Probe mode only records the failure; normal mode beeps, shows the number's
// message and then skips the step, retries it after a key, or ends the
// program (a FatalError unwinds to main).
#pragma once

#include <stdexcept>
#include <string>

#include "core/error_state.h"
#include "platform/error_numbers.h"

namespace vtx {

struct Context;

enum class ErrorReaction { Skip, Retry, End };
enum class ErrorOutcome { Skip, Retry };

// The handler's message for an error number, and what it does in normal mode.
std::string ErrorMessage(ErrorNumber number);
ErrorReaction ErrorReactionOf(ErrorNumber number);

// Thrown when an error ends the program; main restores the terminal.
class FatalError : public std::runtime_error {
 public:
  FatalError(ErrorNumber number, const std::string& message) : std::runtime_error(message), Number(number) {}
  ErrorNumber Number;
};

// Puts the error state in its start values: normal mode, no probe failure.
// Once at start-up, before anything can fail.
void InstallErrorHandler(Context& ctx);

// Handles one failure: probe mode records it; normal mode shows it. Throws
// FatalError for the numbers that end the program.
ErrorOutcome ErrorHandler(Context& ctx, ErrorNumber number);

// Runs a step that returns an error number (none = success) under the
// handler, again as often as the handler says retry. True when the step
// succeeded.
template <class Step>
bool Guarded(Context& ctx, Step&& step) {
  for (;;) {
    const ErrorNumber err = step();
    if (!err) return true;
    if (ErrorHandler(ctx, err) == ErrorOutcome::Skip) return false;
  }
}

// Probe mode for the life of a scope: failures reported to the handler in
// it are only recorded. The scope clears the record on entry and puts back
// the error state it found when it ends, so probes nest and an event
// routine leaves the probe it interrupted as it was. Its results stay
// readable after the end.
class ProbeScope {
 public:
  explicit ProbeScope(Context& ctx);
  ~ProbeScope() { End(); }
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;

  // Ends probe mode now (at the latest when the scope ends).
  void End();
  // Whether a step in the probe failed, and the number of the last failure
  // (none when none failed).
  bool Failed() const;
  vtx::ErrorNumber ErrorNumber() const;

 private:
  Context& ctx_;
  ErrorState saved_;
  bool ended_ = false;
  bool failed_ = false;
  vtx::ErrorNumber errorNumber_;
};

}  // namespace vtx
