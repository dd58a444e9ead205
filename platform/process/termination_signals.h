// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program: the handler only
// notes the signal and wakes the waiter through a pipe, the waiter throws
// Terminated, and main gives the terminal back.
#pragma once

namespace vtx {

struct Terminated {
  int Signal;
};
void InstallTerminationSignals();
// The signal that arrived, 0 when none (checked between waits as well).
int PendingTerminationSignal();
// The end of the pipe that becomes readable when a signal arrives, for the
// waiter's poll(); -1 before InstallTerminationSignals or when there is no
// pipe.
int TerminationSignalFd();

}  // namespace vtx
