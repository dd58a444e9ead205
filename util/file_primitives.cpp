// Temporary stand-in until the directory search lands.
#include "util/file_primitives.h"
#include <sys/stat.h>
namespace vtx {
int DirectorySearch::FindFirst(const std::string& pattern, int) {
  struct stat st;
  if (pattern.empty()) return -1;
  return stat(pattern.c_str(), &st) == 0 && S_ISREG(st.st_mode) && pattern[0] != '.' ? 0 : 2;
}
}
