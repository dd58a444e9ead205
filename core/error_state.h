// The error-handling state: normal mode ("CORRECT") or probe mode, and what
// the last probe met. Owned by core/error_handler.
#pragma once

#include <cstdint>
#include <string>

namespace vtx {

struct ErrorState {
  std::string ErrorMode = "CORRECT";
  bool ProbeFailed = false;
  std::int16_t ProbeErrorNumber = 0;
};

}  // namespace vtx
