// The sixel encoder: a colour register per attribute the screen uses, then
// bands of six rows, each band one run-length coded line per colour present
// in it, overprinted by carriage returns.
#include "platform/terminal/sixel.h"

#include <cstdint>
#include <vector>

namespace vtx {

namespace {

int Percent(std::uint8_t channel) { return (channel * 100 + 127) / 255; }

void AppendRun(std::string& out, int count, char sixel) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::string EncodeSixel(const Graphics& g) {
  if (!g.Active()) return {};
  const int width = g.Width(), height = g.Height();
  // P1 9: square pixels; P2 1: pixels no colour sets keep what was there
  // (every pixel is set by one colour, so none is left).
  std::string out = "\033P9;1q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
  bool used[16] = {};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) used[g.Point(x, y) & 15] = true;
  for (int a = 0; a < 16; ++a) {
    if (!used[a]) continue;
    const Rgb c = g.AttributeRgb(a);
    out += '#' + std::to_string(a) + ";2;" + std::to_string(Percent(c.R)) + ';' + std::to_string(Percent(c.G)) + ';' +
           std::to_string(Percent(c.B));
  }
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(width));
  for (int top = 0; top < height; top += 6) {
    bool inBand[16] = {};
    for (int y = top; y < top + 6 && y < height; ++y)
      for (int x = 0; x < width; ++x) inBand[g.Point(x, y) & 15] = true;
    bool first = true;
    for (int a = 0; a < 16; ++a) {
      if (!inBand[a]) continue;
      for (int x = 0; x < width; ++x) {
        std::uint8_t b = 0;
        for (int r = 0; r < 6 && top + r < height; ++r)
          if ((g.Point(x, top + r) & 15) == a) b |= static_cast<std::uint8_t>(1u << r);
        bits[static_cast<std::size_t>(x)] = b;
      }
      // Blank sixels at the end of a line need not be sent.
      int end = width;
      while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) --end;
      if (!first) out += '$';
      first = false;
      out += '#' + std::to_string(a);
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[static_cast<std::size_t>(x + run)] == bits[static_cast<std::size_t>(x)]) ++run;
        AppendRun(out, run, static_cast<char>('?' + bits[static_cast<std::size_t>(x)]));
        x += run;
      }
    }
    if (top + 6 < height) out += '-';
  }
  out += "\033\\";
  return out;
}

bool DeviceAttributesHaveSixel(std::string_view reply) {
  const std::size_t start = reply.find("\033[?");
  if (start == std::string_view::npos) return false;
  const std::size_t end = reply.find('c', start);
  if (end == std::string_view::npos) return false;
  // The attributes after the terminal class, separated by ';'.
  std::string_view list = reply.substr(start + 3, end - start - 3);
  bool firstField = true;
  while (!list.empty()) {
    const std::size_t semi = list.find(';');
    const std::string_view field = list.substr(0, semi);
    if (!firstField && field == "4") return true;
    firstField = false;
    if (semi == std::string_view::npos) break;
    list.remove_prefix(semi + 1);
  }
  return false;
}

}  // namespace vtx
