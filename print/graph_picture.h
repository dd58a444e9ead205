// The picture of a printed graph: whenever a graph goes to the printer it is
// also kept as a PNG beside its data file, so it can go into a report or a
// mail without a dot-matrix printer.
#pragma once

#include <string>

#include "platform/error_numbers.h"

namespace vtx {

struct Context;

// "RUN.001" -> "RUN.001.png": the picture of the data file's graph.
std::string GraphPictureName(const std::string& dataFileName);

// Puts the graphics screen on show in place of the data file's picture,
// whole; returns 0 or the system's error number.
ErrorNumber SaveGraphPicture(Context& ctx, const std::string& dataFileName);

// What P does on a graph screen: the picture is kept, then the graph is
// printed; a picture that could not be written is reported on the message
// line afterwards, so the printout shows the screen as it was.
void PrintGraphWithPicture(Context& ctx, const std::string& dataFileName);

}  // namespace vtx
