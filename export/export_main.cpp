// The entry of vtx-export, the companion command that turns the program's
// data files and alarm log into CSV, JSON or pictures: the Linux file
// service over the current folder, and the exit status of the run.
#include <iostream>
#include <string>
#include <vector>

#include "export/export_run.h"
#include "platform/files/linux_files.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  vtx::LinuxFiles files;
  return vtx::RunExport(args, files, std::cout, std::cerr);
}
