// The error-handling state: normal mode or probe mode, and what the last
// probe met. Written only by core/error_handler (the handler and the probe
// scope); everyone else reads it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/error_numbers.h"

namespace vtx {

// Normal mode ("CORRECT"): failures are shown and handled. Probe mode
// ("CHECK"): failures are only recorded.
enum class HandlerMode { Correct, Check };

// What the user is left to do once the handler showed a failure on the
// alert line: nothing (the step is skipped after a pause that a key ends),
// press a key (the step is tried again), or read it (the program ends).
enum class AlertWait { Pause, Key, Final };

// How the handler shows a failure in normal mode: a beep, the message on the
// alert line, the wait, and the title line back. The screen toolkit attaches
// its own at start-up, as the renderer is attached to the pump, so the
// handler knows no screen. Without one a failure is handled unseen.
using AlertDisplay = std::function<void(const std::string& message, AlertWait wait)>;

struct ErrorState {
  HandlerMode ErrorMode = HandlerMode::Correct;
  bool ProbeFailed = false;
  ErrorNumber ProbeErrorNumber;
};

}  // namespace vtx
