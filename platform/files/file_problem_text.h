// What a command-line program (vtx-export, vtx-report) says of a file it
// could not read or write: the cause in words, not the number.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vtx {

std::string FileReadProblem(Files& files, const std::string& name, ErrorNumber error);

// What it says of a file it could not write or put in place, from the
// error number of the failed step.
std::string FileWriteProblem(ErrorNumber error);

}  // namespace vtx
