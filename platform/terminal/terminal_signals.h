// The terminal's own signals: a change of its size (SIGWINCH) and a stop
// typed at the keyboard (Ctrl-Z, SIGTSTP). The handlers only note the signal
// and wake the waiter through a pipe; the terminal takes the note at its
// next read of the keys: it draws the screen anew at the new size, or gives
// the terminal back, stops, and takes it again when continued.
#pragma once

namespace vtx {

// A stop is caught only where it would stop the program by default (a
// shell without job control has it ignored, and so it stays).
void InstallTerminalSignals();
// True when the size changed since the last call.
bool TakeResize();
// True when a stop was typed since the last call.
bool TakeStop();
// Stops the program as the typed stop would have; returns once continued.
void StopAsAsked();
// The end of the pipe that becomes readable at either signal, for the
// waiter's poll(); -1 before InstallTerminalSignals or when there is no pipe.
int TerminalSignalFd();

}  // namespace vtx
