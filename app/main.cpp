// The program entry: the Linux platform, one context, the run, and the
// terminal given back however the run ends.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

#include "core/context.h"
#include "core/error_handler.h"
#include "app/startup.h"
#include "platform/graphics_modes.h"
#include "platform/linux_files.h"
#include "platform/linux_printer.h"
#include "platform/linux_serial.h"
#include "platform/linux_shell.h"
#include "platform/linux_terminal.h"
#include "ui/text_screen.h"

int main() {
  using namespace vtx;
  // A full-screen program needs a terminal to draw on and to read keys from.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vtx: needs a terminal (standard input and output)\n");
    return 1;
  }
  // One that cannot place the cursor is refused before anything is drawn.
  if (std::string problem = TerminalTypeProblem(); !problem.empty()) {
    std::fprintf(stderr, "vtx: %s\n", problem.c_str());
    return 1;
  }
  InstallTerminationSignals();
  LinuxClock clock;
  LinuxSerialPort serial;
  LinuxWaiter waiter(serial);
  LinuxTerminal terminal;
  LinuxFiles files;
  LinuxShell shell(terminal);
  LinuxPrinterPort printer(PrinterTargetFromEnvironment());
  Platform platform{clock, terminal, waiter, terminal, terminal, serial, files, shell, printer};
  Context ctx(platform);
  ctx.Utf8 = terminal.Utf8();
  ctx.graphics.SetModeFilter(GraphicsModeFilter(std::getenv("VTX_ADAPTER"), terminal.CanShowGraphics()));
  AttachRenderer(ctx);
  try {
    RunProgram(ctx);
    terminal.Close();
    return 0;
  } catch (const FatalError& e) {
    serial.Close();
    terminal.Close();
    std::fprintf(stderr, "vtx: %s\n", e.what());
    return 2;
  } catch (const Terminated& t) {
    serial.Close();
    terminal.Close();
    return 128 + t.Signal;
  } catch (const std::exception& e) {
    serial.Close();
    terminal.Close();
    std::fprintf(stderr, "vtx: %s\n", e.what());
    return 3;
  }
}
