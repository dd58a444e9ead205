// Driving the printer port byte by byte: the bytes of graph printing with
// their beep-and-retry on a time-out, the text stream of text printing with
// its device errors handled by the error handler, and the end of a
// printout. A busy printer is waited for through the event pump in clock
// ticks, so keys and event routines go on while it is.
#pragma once

#include <cstdint>
#include <string_view>

namespace vtx {

struct Context;

// Looks at the keyboard without waiting: takes every key that waits, and
// tells whether one of them was ESC.
bool EscPressed(Context& ctx);

// Sends one byte: a time-out sounds the error beep and offers the same byte
// again, until it is taken. ESC pressed during a time-out gives the
// printout up: false, and the port has dropped what it held.
bool PrinterSendByte(Context& ctx, std::uint8_t byte);
// PrinterSendByte for each character in turn; false as soon as one is.
bool PrinterSendText(Context& ctx, std::string_view text);

// The text stream of text printing: a time-out (24) or out of paper (27)
// goes to the error handler, which retries the byte after a key.
void PrinterWriteText(Context& ctx, std::string_view text);

// How the end of a printout meets a printer that takes nothing: as text
// printing does (the error handler), or as graph printing does (the beep,
// and ESC gives up).
enum class PrintoutKind { Text, Graph };

// Ends a printout: what the port holds goes out and a print command is
// awaited. A printout that did not get through (a print command that
// failed, a file that could not be written) is reported with the error
// beep and "Printer Not Ready" until a key.
void FinishPrintout(Context& ctx, PrintoutKind kind);

}  // namespace vtx
