#include "operate/instrument_commands.h"

#include "core/context.h"
#include "core/keys.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

// The number as the system prints it after a text: the sign place, digits.
std::string WithSignPlace(int n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

}  // namespace

void ShowSendFailure(Context& ctx, const SendResult& result) {
  if (result.Failed) ShowMessage(ctx, "Transmit Error" + WithSignPlace(result.ErrorNumber.Value()));
}

void SendCommand(Context& ctx, Command command) {
  ShowSendFailure(ctx, SendRequest(ctx, command));
  const HandshakeEnd end = FinishHandshake(ctx, command);
  if (end.Echoed) ShowSendFailure(ctx, end.Confirm);
  else ShowMessage(ctx, "No ECHO received");
}

void ShowUserHalted(Context& ctx) {
  ErrorBeep(ctx);
  ShowMessage(ctx, "User Halted Sampling");
  SleepOrKey(ctx, 2);
}

}  // namespace vtx
