// What a command-line program (vtx-export, vtx-report) says of a file it
// could not read: the cause in words, not the number.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vtx {

std::string FileReadProblem(Files& files, const std::string& name, int error);

}  // namespace vtx
