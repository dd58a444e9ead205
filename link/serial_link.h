// The serial link to the instrument: the port probe, opening and closing the
// port around an exchange, the receive routine, the sends and the waits for
// a reply. The link knows bytes, not screens: what went wrong comes back as
// a result, and the screens say it.
#pragma once

#include <functional>
#include <string>

#include "link/replies.h"
#include "platform/error_numbers.h"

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

// One send: the receive buffer emptied, the bytes written in probe mode. A
// port that refused them gives the system's error number ("Transmit Error").
struct SendResult {
  bool Failed = false;
  vtx::ErrorNumber ErrorNumber;
};

// Sends the text as it is.
SendResult SendRaw(Context& ctx, const std::string& text);

// A command with the ENQ / echo / STX handshake, in its two halves, so that
// a failed first send is known (and shown) before the echo wait:
// SendRequest sends ENQ and the command byte; FinishHandshake waits the 2
// seconds for the echo and sends STX only when it came.
SendResult SendRequest(Context& ctx, Command command);
struct HandshakeEnd {
  bool Echoed = false;  // the command byte came back within the wait
  SendResult Confirm;   // the STX send, when Echoed
};
HandshakeEnd FinishHandshake(Context& ctx, Command command);

// What the receive routine collected since the last send emptied the buffer.
const std::string& ReceivedText(const Context& ctx);

// How a reply is known to be complete: exactly the 5 characters of a
// reading reply, or anything that holds the comma that ends a reply.
enum class ReplyShape { FiveCharacters, WithComma };
// Abandoned: the caller's abandon test said the reply is no longer coming.
enum class ReplyEnd { Received, TimedOut, Halted, Abandoned };
struct Reply {
  ReplyEnd End = ReplyEnd::TimedOut;
  std::string Text;  // the reply, when Received
};

// Looks for the reply once a second: at once, then after each of `tries`
// one-second waits, and gives up after the last. With escHalts, a key read
// between the looks ends the wait when it is ESC (other keys are dropped).
// abandon, when given, is asked between the looks too: true ends the wait.
Reply AwaitReply(Context& ctx, ReplyShape shape, int tries, bool escHalts, const std::function<bool()>& abandon = {});

}  // namespace vtx
