#include "link/serial_link.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/error_handler.h"
#include "core/keys.h"

namespace vtx {

namespace {

// One send in probe mode; a failure comes back with its number.
SendResult ProbedSend(Context& ctx, const std::string& bytes) {
  ctx.link.ReceiveBuffer.clear();
  ProbeScope probe(ctx);
  Guarded(ctx, [&] { return ctx.platform.serial.Write(bytes); });
  probe.End();
  return {probe.Failed(), probe.ErrorNumber()};
}

std::string CommandText(Command command) { return std::string(1, static_cast<char>(command)); }

bool Complete(ReplyShape shape, const std::string& text) {
  switch (shape) {
    case ReplyShape::FiveCharacters: return text.size() == 5;
    case ReplyShape::WithComma: return text.find(',') != std::string::npos;
  }
  return false;
}

bool EscPressed(Context& ctx) {
  auto key = ReadKeyNoWait(ctx);
  return key && key->Char == ascii::Esc && !key->IsExtended();
}

}  // namespace

bool OpenInstrumentPort(Context& ctx) {
  SerialPort& port = ctx.platform.serial;
  ProbeScope probe(ctx);
  // The probe opens the port and closes it again at once. A port that is
  // already open for an exchange counts as working.
  if (!port.IsOpen()) {
    bool opened = Guarded(ctx, [&] { return port.Open(ctx.config.PortDigit); });
    if (opened) port.Close();
  }
  probe.End();
  return !probe.Failed();
}

void OpenExchangePort(Context& ctx) {
  SerialPort& port = ctx.platform.serial;
  ctx.pump.AttachReceive([&ctx] { ReceiveHandler(ctx); });
  if (!port.IsOpen()) {
    // In probe mode: a port that went away since the probe must not end the
    // program; the exchange then fails like a silent instrument.
    ProbeScope probe(ctx);
    Guarded(ctx, [&] { return port.Open(ctx.config.PortDigit); });
  }
  ctx.pump.EnableReceive(true);
}

void CloseExchangePort(Context& ctx) {
  ctx.pump.EnableReceive(false);
  ctx.platform.serial.Close();
}

void ReceiveHandler(Context& ctx) {
  // Runs in the middle of the foreground's work, maybe inside one of its
  // probes. It needs no probe of its own: the port's status query and read
  // report no error numbers (a failing port only stops being watched), so
  // nothing here reaches the handler or touches the interrupted error state.
  SerialPort& port = ctx.platform.serial;
  int waiting = port.Available();
  if (waiting > 0) ctx.link.ReceiveBuffer += port.Read(waiting);
}

SendResult SendRaw(Context& ctx, const std::string& text) { return ProbedSend(ctx, text); }

SendResult SendRequest(Context& ctx, Command command) {
  return ProbedSend(ctx, std::string(1, kEnq) + CommandText(command));
}

HandshakeEnd FinishHandshake(Context& ctx, Command command) {
  // The echo only has to occur somewhere in what came within the wait.
  WaitClockTicks(ctx, 2.0, WaitEnd::PastTheTime, false);
  HandshakeEnd end;
  end.Echoed = ctx.link.ReceiveBuffer.find(CommandText(command)) != std::string::npos;
  if (end.Echoed) end.Confirm = ProbedSend(ctx, std::string(1, kStx));
  return end;
}

const std::string& ReceivedText(const Context& ctx) { return ctx.link.ReceiveBuffer; }

Reply AwaitReply(Context& ctx, ReplyShape shape, int tries, bool escHalts, const std::function<bool()>& abandon) {
  for (int looked = 0;;) {
    const std::string& text = ctx.link.ReceiveBuffer;
    if (Complete(shape, text)) return {ReplyEnd::Received, text};
    ++looked;
    if (escHalts && EscPressed(ctx)) return {ReplyEnd::Halted, ""};
    if (abandon && abandon()) return {ReplyEnd::Abandoned, ""};
    if (looked > tries) return {ReplyEnd::TimedOut, ""};
    WaitClockTicks(ctx, 1, WaitEnd::PastTheTime, false);
  }
}

}  // namespace vtx
