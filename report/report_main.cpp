// The entry of vtx-report, the command that turns data files into the
// figures and the PDF of an exposure report: the Linux file service over
// the current folder, the paper of the locale, and the exit status.
#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "platform/process/file_size_limit.h"
#include "platform/files/linux_files.h"
#include "report/report_run.h"

namespace {

// LC_PAPER's size in millimetres: Letter is 216 x 279, anything else is A4.
// Only the paper category is taken from the environment, so numbers are
// still written with a full stop.
vtx::Paper LocalePaper() {
  if (std::setlocale(LC_PAPER, "") == nullptr) return vtx::Paper::A4;
  // The two items are numbers handed back in the place of a pointer.
  const auto millimetres = [](nl_item item) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo(item)));
  };
  return millimetres(_NL_PAPER_WIDTH) == 216 && millimetres(_NL_PAPER_HEIGHT) == 279 ? vtx::Paper::Letter
                                                                                     : vtx::Paper::A4;
}

}  // namespace

int main(int argc, char** argv) {
  // A PDF past the file-size limit is then a failed write that is said, its
  // temporary taken away, not a death by signal that leaves it behind.
  vtx::IgnoreFileSizeLimitSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  vtx::LinuxFiles files;
  return vtx::RunReport(args, files, {LocalePaper(), VTX_VERSION}, std::cout, std::cerr);
}
