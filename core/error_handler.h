// The one error handler. Every fallible step reports its error number here.
// Probe mode only records the failure; normal mode beeps, shows the number's
// message and then skips the step, retries it after a key, or ends the
// program (a FatalError unwinds to main).
#pragma once

#include <stdexcept>
#include <string>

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

// Probe mode around risky steps.
void BeginProbe(Context& ctx);
void EndProbe(Context& ctx);

}  // namespace vtx
