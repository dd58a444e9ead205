/*
 * Sets SIGXFSZ to ignored for the whole process, replacing any earlier handler.
 */
#include "platform/process/file_size_limit.h"

#include <csignal>

namespace vtx {

void IgnoreFileSizeLimitSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace vtx
