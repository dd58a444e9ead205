/*
 * Records the latest termination signal in a flag that is never cleared and wakes a poller through
 * a pipe.
 */
#include "platform/process/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace vtx {

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t pendingSignal = 0;

void OnTerminationSignal(int sig) {
  pendingSignal = sig;
  if (signalPipe[1] >= 0) {
    char c = static_cast<char>(sig);
    ssize_t ignored = write(signalPipe[1], &c, 1);
    (void)ignored;
  }
}

}  // namespace

void InstallTerminationSignals() {
  // A full pipe fails the handler's write instead of blocking it.
  if (signalPipe[0] < 0 && pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) signalPipe[0] = signalPipe[1] = -1;
  // Without SA_RESTART a blocking waitpid returns EINTR, so the shell's wait can notice the
  // request.
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
}

int PendingTerminationSignal() { return pendingSignal; }

int TerminationSignalFd() { return signalPipe[0]; }

}  // namespace vtx
