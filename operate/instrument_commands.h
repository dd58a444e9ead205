// The live commands as the screens send them: the link's handshake with its
// problems said on the message line as they happen ("Transmit Error" and
// the number, "No ECHO received"), and the one way a halted wait is said.
#pragma once

#include "link/serial_link.h"

namespace vtx {

struct Context;

// Sends the command with the handshake; the caller then reads the reply.
void SendCommand(Context& ctx, Command command);
// "Transmit Error" and the number, for a send the port refused.
void ShowSendFailure(Context& ctx, const SendResult& result);
// The beep, "User Halted Sampling" and a pause of 2 seconds that a key ends.
void ShowUserHalted(Context& ctx);

}  // namespace vtx
