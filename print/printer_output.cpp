/*
 * Pushes bytes through the printer port in loops around one reply: done ends the loop, not done
 * without the time-out bit means busy, so the pump runs for a tick and the same call is made
 * again, and a time-out goes to the beep and ESC or to the error handler. No state is kept here
 * between calls; the port holds the pending output, which FinishPrintout sends on and Abandon
 * drops.
 */
#include "print/printer_output.h"

#include "core/context.h"
#include "core/error_handler.h"
#include "core/keys.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

// A busy printer is offered its byte again after one clock tick.
constexpr double kBusyWait = 1.0 / kTicksPerSecond;

bool TimedOut(const PrinterReply& r) { return (r.Status & PrinterPort::kTimedOut) != 0; }

// The error number a refused byte stands for in text printing.
ErrorNumber StallError(const PrinterReply& r) {
  // Callers come here after seeing the time-out bit; the paper bit then picks the more exact of
  // the two errors.
  return (r.Status & PrinterPort::kOutOfPaper) ? kOutOfPaperError : kDeviceTimeout;
}

void ReportFailedPrintout(Context& ctx) {
  ErrorBeep(ctx);
  ShowAlert(ctx, "Printer Not Ready");
  WaitForKey(ctx);
  RestoreTitleLine(ctx);
}

}  // namespace

bool EscPressed(Context& ctx) {
  bool esc = false;
  // Runs on after an ESC, so that the queue is emptied and no leftover key answers a later prompt.
  while (auto key = ReadKeyNoWait(ctx))
    if (!key->IsExtended() && key->Char == ascii::Esc) esc = true;
  return esc;
}

bool PrinterSendByte(Context& ctx, std::uint8_t byte) {
  PrinterPort& printer = ctx.platform.printer;
  for (;;) {
    PrinterReply r = printer.SendByte(byte);
    if (r.Done) return true;
    if (!TimedOut(r)) {
      ctx.pump.Step(kBusyWait);
      continue;
    }
    // The beep paces the retries; ESC is the way out of a printer that
    // has gone away.
    ErrorBeep(ctx);
    if (EscPressed(ctx)) {
      printer.Abandon();
      return false;
    }
  }
}

bool PrinterSendText(Context& ctx, std::string_view text) {
  for (char c : text)
    if (!PrinterSendByte(ctx, static_cast<std::uint8_t>(c))) return false;
  return true;
}

void PrinterWriteText(Context& ctx, std::string_view text) {
  PrinterPort& printer = ctx.platform.printer;
  for (char c : text) {
    // One guard per character: a retry runs the lambda again with the same byte, so characters
    // already taken are not sent twice.
    Guarded(ctx, [&] {
      for (;;) {
        PrinterReply r = printer.SendByte(static_cast<std::uint8_t>(c));
        if (r.Done) return kNoError;
        if (TimedOut(r)) return StallError(r);
        ctx.pump.Step(kBusyWait);
      }
    });
  }
}

void FinishPrintout(Context& ctx, PrintoutKind kind) {
  PrinterPort& printer = ctx.platform.printer;
  PrinterReply r;
  for (;;) {
    r = printer.Finish();
    if (r.Done) break;
    if (!TimedOut(r)) {
      ctx.pump.Step(kBusyWait);
    } else if (kind == PrintoutKind::Text) {
      // Any outcome but Skip goes round to Finish again; Skip leaves without the failure report
      // below.
      if (ErrorHandler(ctx, StallError(r)) == ErrorOutcome::Skip) {
        printer.Abandon();
        return;
      }
    } else {
      ErrorBeep(ctx);
      if (EscPressed(ctx)) {
        printer.Abandon();
        return;
      }
    }
  }
  if (r.Error) ReportFailedPrintout(ctx);
}

}  // namespace vtx
