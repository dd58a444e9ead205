// Temporary stand-in until the durable version lands.
#include "util/atomic_file.h"
#include <cerrno>
#include <fstream>
namespace vtx {
int ReplaceFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) return errno ? errno : EIO;
  out << bytes;
  return out ? 0 : EIO;
}
}
