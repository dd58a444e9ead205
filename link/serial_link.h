// The serial link to the instrument: the port probe, opening and closing the
// port around an exchange, the receive routine, and the two send operations.
#pragma once

#include <string>

namespace vtx {

struct Context;

inline constexpr char kEnq = 5;
inline constexpr char kStx = 2;

// Probes the configured port: true when it can be opened. Silent either
// way; the screens tell the user (ShowNoResponseBox).
bool OpenInstrumentPort(Context& ctx);
// Opens the configured port for an exchange with the receive routine
// attached and reception enabled. A port that cannot be opened is left
// closed: the sends then report their transmit errors.
void OpenExchangePort(Context& ctx);
// Disables reception and closes the port.
void CloseExchangePort(Context& ctx);

// Appends the characters waiting on the port to the receive buffer.
void ReceiveHandler(Context& ctx);
// Sends a command with the ENQ / echo / STX handshake.
void SendCommand(Context& ctx, const std::string& command);
// Sends the text as it is.
void SendRaw(Context& ctx, const std::string& text);

}  // namespace vtx
