// Loopback TCP ports for the tests' own servers (a broker, gpsd): a free
// one, and the bounded wait for a server started on it.
#pragma once

#include <sys/types.h>

namespace vtx::test {

// A loopback TCP port that nothing listens on now.
int FreeLoopbackPort();

// Whether something on the loopback accepts a connection on the port.
bool LoopbackListening(int port);

// Waits, polling every 10 ms up to tries times, until the server the child
// pid started listens on the port: true then. False when the bound passes,
// or when the child has ended, which is reaped and pid set to -1.
bool AwaitListening(pid_t& pid, int port, int tries);

}  // namespace vtx::test
