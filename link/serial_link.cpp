#include "link/serial_link.h"

#include "core/context.h"
#include "core/error_handler.h"
#include "ui/background_screen.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

// The number as the system prints it after a text: the sign place, digits.
std::string WithSignPlace(int n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

// One send in probe mode; a failure shows "Transmit Error" and the number.
void ProbedSend(Context& ctx, const std::string& bytes) {
  ctx.error.ProbeFailed = false;
  ctx.link.ReceiveBuffer.clear();
  ctx.error.ErrorMode = "CHECK";
  Guarded(ctx, [&] { return ctx.platform.serial.Write(bytes); });
  ctx.error.ErrorMode = "CORRECT";
  if (ctx.error.ProbeFailed) ShowMessage(ctx, "Transmit Error" + WithSignPlace(ctx.error.ProbeErrorNumber));
}

}  // namespace

bool OpenInstrumentPort(Context& ctx) {
  SerialPort& port = ctx.platform.serial;
  BeginProbe(ctx);
  // The probe opens the port and closes it again at once. A port that is
  // already open for an exchange counts as working.
  if (!port.IsOpen()) {
    bool opened = Guarded(ctx, [&] { return port.Open(ctx.config.PortDigit); });
    if (opened) port.Close();
  }
  EndProbe(ctx);
  if (!ctx.error.ProbeFailed) return true;
  DrawBackgroundScreen(ctx);
  int column = 0, row = 10;
  PromptBox(ctx, column, row,
            std::string("  No Response On ComPort #") + ctx.config.PortDigit + "|  Serial Port Not Active", 15, 4);
  ErrorBeep(ctx);
  WaitForKey(ctx);
  ErasePromptBox(ctx);
  return false;
}

void OpenExchangePort(Context& ctx) {
  SerialPort& port = ctx.platform.serial;
  ctx.pump.AttachReceive([&ctx] { ReceiveHandler(ctx); });
  if (!port.IsOpen()) {
    // In probe mode: a port that went away since the probe must not end the
    // program; the exchange then fails like a silent instrument.
    bool wasFailed = ctx.error.ProbeFailed;
    std::string wasMode = ctx.error.ErrorMode;
    BeginProbe(ctx);
    Guarded(ctx, [&] { return port.Open(ctx.config.PortDigit); });
    ctx.error.ErrorMode = wasMode;
    ctx.error.ProbeFailed = wasFailed;
  }
  ctx.pump.EnableReceive(true);
}

void CloseExchangePort(Context& ctx) {
  ctx.pump.EnableReceive(false);
  ctx.platform.serial.Close();
}

void ReceiveHandler(Context& ctx) {
  const bool wasFailed = ctx.error.ProbeFailed;
  const std::string wasMode = ctx.error.ErrorMode;
  BeginProbe(ctx);
  SerialPort& port = ctx.platform.serial;
  int waiting = port.Available();
  if (waiting > 0) ctx.link.ReceiveBuffer += port.Read(waiting);
  ctx.error.ErrorMode = wasMode;
  ctx.error.ProbeFailed = wasFailed;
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
