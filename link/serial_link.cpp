#include "link/serial_link.h"

#include "core/context.h"
#include "core/error_handler.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

// The number as the system prints it after a text: the sign place, digits.
std::string WithSignPlace(int n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

// One send in probe mode; a failure shows "Transmit Error" and the number.
void ProbedSend(Context& ctx, const std::string& bytes) {
  ctx.link.ReceiveBuffer.clear();
  ProbeScope probe(ctx);
  Guarded(ctx, [&] { return ctx.platform.serial.Write(bytes); });
  probe.End();
  if (probe.Failed()) ShowMessage(ctx, "Transmit Error" + WithSignPlace(probe.ErrorNumber()));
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

void SendCommand(Context& ctx, const std::string& command) {
  ProbedSend(ctx, std::string(1, kEnq) + command);
  Delay(ctx, 2.0);
  if (ctx.link.ReceiveBuffer.find(command) != std::string::npos) {
    ProbedSend(ctx, std::string(1, kStx));
  } else {
    ShowMessage(ctx, "No ECHO received");
  }
}

void SendRaw(Context& ctx, const std::string& text) { ProbedSend(ctx, text); }

}  // namespace vtx
