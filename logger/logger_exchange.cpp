/*
 * Sends a logger command and waits even if the send failed; the send empties the buffer, so
 * silence gives "".
 */
#include "logger/logger_exchange.h"

#include "core/context.h"
#include "link/serial_link.h"
#include "operate/instrument_commands.h"
#include "ui/toolkit.h"

namespace vtx {

std::string AskLogger(Context& ctx, const std::string& command, double wait) {
  ShowSendFailure(ctx, SendRaw(ctx, command));
  Delay(ctx, wait);
  return ReceivedText(ctx);
}

}  // namespace vtx
