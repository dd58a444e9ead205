// The vtx-export command: its options, the files it reads through the file
// service, what goes to standard output and to standard error, and its exit
// status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vtx {

class Files;

// 0 when every file was exported; 1 when one could not be read or was
// damaged (the others are still exported); 2 for a usage error.
int RunExport(const std::vector<std::string>& args, Files& files, std::ostream& out, std::ostream& err);

}  // namespace vtx
