// Paged text printing: the table of a data set and the lines of ALARM.LOG go
// to the printer as numbered pages, each opened by a header line with the
// file name and page number, a rule and, for a table, its column heading.
#pragma once

#include <functional>
#include <string>

namespace vtx {

struct Context;

// Line n (1..count) of a printout; the table display builds its rows only
// as they are printed.
using PrintLine = std::function<std::string(int n)>;

// True when the printer is ready (not busy and selected); otherwise sounds
// the error beep and gives false.
bool PrinterReady(Context& ctx);

// Prints lines 1..lineCount. A table passes its column heading and the name
// of the data file it shows; the alarm log passes an empty heading, and the
// header then names "ALARM.LOG".
void PrintText(Context& ctx, int lineCount, const PrintLine& line, const std::string& heading,
               const std::string& fileName);

}  // namespace vtx
