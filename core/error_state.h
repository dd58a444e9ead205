// The error-handling state: normal mode or probe mode, and what the last
// probe met. Written only by core/error_handler (the handler and the probe
// scope); everyone else reads it.
#pragma once

#include <cstdint>

namespace vtx {

// Normal mode ("CORRECT"): failures are shown and handled. Probe mode
// ("CHECK"): failures are only recorded.
enum class HandlerMode { Correct, Check };

struct ErrorState {
  HandlerMode ErrorMode = HandlerMode::Correct;
  bool ProbeFailed = false;
  std::int16_t ProbeErrorNumber = 0;
};

}  // namespace vtx
