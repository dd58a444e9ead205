/*
 * Sets SIGPIPE to ignored for the whole process, replacing any earlier handler.
 */
#include "platform/process/broken_pipes.h"

#include <csignal>

namespace vtx {

void IgnoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace vtx
