#include "util/word_fit.h"

namespace vtx {

std::string FitToWidth(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  if (width <= 3) return text.substr(0, width);
  const std::size_t room = width - 3;
  std::size_t cut = text.rfind(' ', room);
  // A word longer than half the line (a path, a host) is cut inside it.
  if (cut == std::string::npos || cut < room / 2) cut = room;
  std::string fitted = text.substr(0, cut);
  while (!fitted.empty() && (fitted.back() == ' ' || fitted.back() == ':' || fitted.back() == ',' ||
                             fitted.back() == ';' || fitted.back() == '('))
    fitted.pop_back();
  return fitted + "...";
}

}  // namespace vtx
