/*
 * Sends numbered lines to the printer as counted pages, after a readiness test that graph printing
 * uses too. PrintText asks its callback for one line at a time, opens a page when a line needs
 * one, and ends with a form feed and FinishPrintout, after ESC as well. The output goes through
 * PrinterWriteText, so device errors are met there and not here.
 */
#include "print/print_text.h"

#include <string_view>

#include "core/context.h"
#include "print/printer_output.h"
#include "core/keys.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

constexpr int kPageLines = 58;

void WriteLine(Context& ctx, std::string_view text) {
  PrinterWriteText(ctx, text);
  PrinterWriteText(ctx, "\r\n");
}

// "  File Name: ", the name cut or padded to 12, "  Page: " and the number.
std::string HeaderLine(const std::string& name, int page) {
  return "  File Name: " + (name + std::string(12, ' ')).substr(0, 12) + "  Page: " + std::to_string(page);
}

}  // namespace

bool PrinterReady(Context& ctx) {
  const std::uint8_t status = ctx.platform.printer.Status();
  if ((status & PrinterPort::kNotBusy) && (status & PrinterPort::kSelected)) return true;
  ErrorBeep(ctx);
  return false;
}

void PrintText(Context& ctx, int lineCount, const PrintLine& line, const std::string& heading,
               const std::string& fileName) {
  if (!PrinterReady(ctx)) {
    ShowAlert(ctx, "Printer Not Ready");
    WaitForKey(ctx);
    RestoreTitleLine(ctx);
    return;
  }
  ClearMessageLine(ctx);
  ShowMessage(ctx, "Printing File Now");
  const std::string name = heading.empty() ? "ALARM.LOG" : fileName;
  int onPage = 0, page = 0;
  for (int n = 1; n <= lineCount; ++n) {
    const std::string text = line(n);
    // The count takes in the header, the rule and the heading, so a table gets 58 - 3 = 55 rows a
    // page and the alarm log 58 - 2 = 56. The break waits for a further line, so a full last page
    // is not followed by an empty one.
    if (onPage >= kPageLines) {
      PrinterWriteText(ctx, "\f");
      onPage = 0;
    }
    ++onPage;
    if (onPage == 1) {
      ++page;
      WriteLine(ctx, HeaderLine(name, page));
      WriteLine(ctx, std::string(78, '='));
      onPage += 2;
      if (!heading.empty()) {
        WriteLine(ctx, heading);
        ++onPage;
      }
    }
    WriteLine(ctx, text);
    if (EscPressed(ctx)) {
      ctx.platform.printer.Initialise();
      ShowMessage(ctx, "Printing aborted at user request");
      SleepOrKey(ctx, 2);
      break;
    }
  }
  PrinterWriteText(ctx, "\f");
  ClearMessageLine(ctx);
  FinishPrintout(ctx, PrintoutKind::Text);
}

}  // namespace vtx
