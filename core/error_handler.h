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
std::string ErrorMessage(int number);
ErrorReaction ErrorReactionOf(int number);

// Thrown when an error ends the program; main restores the terminal.
class FatalError : public std::runtime_error {
 public:
  FatalError(int number, const std::string& message) : std::runtime_error(message), Number(number) {}
  int Number;
};

// Puts the error state in its start values: normal mode, no probe failure.
// Once at start-up, before anything can fail.
void InstallErrorHandler(Context& ctx);

// Handles one failure: probe mode records it; normal mode shows it. Throws
// FatalError for the numbers that end the program.
ErrorOutcome ErrorHandler(Context& ctx, int number);

// Runs a step that returns an error number (0 = success) under the handler,
// again as often as the handler says retry. True when the step succeeded.
template <class Step>
bool Guarded(Context& ctx, Step&& step) {
  for (;;) {
    int err = step();
    if (err == 0) return true;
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
  // (0 when none failed).
  bool Failed() const;
  int ErrorNumber() const;

 private:
  Context& ctx_;
  ErrorState saved_;
  bool ended_ = false;
  bool failed_ = false;
  int errorNumber_ = 0;
};

}  // namespace vtx
