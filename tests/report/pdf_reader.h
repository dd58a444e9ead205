// A PDF read back as a person would see it, through poppler's own tools:
// its text (pdftotext), its page count and size (pdfinfo), and a page as
// pixels (pdftoppm), at 72 dots an inch one pixel to a point; each tool
// bounded by a minute.
#pragma once

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_command.h"

namespace vtx::test {

inline std::string PdfText(const std::string& path) {
  return RunCommandStdout("timeout 60 pdftotext -layout " + ShellQuote(path) + " - 2>/dev/null").Output;
}

// The text of pages from to to alone.
inline std::string PdfText(const std::string& path, int from, int to) {
  return RunCommandStdout("timeout 60 pdftotext -layout -f " + std::to_string(from) + " -l " + std::to_string(to) +
                          " " + ShellQuote(path) + " - 2>/dev/null")
      .Output;
}

// A word of a page's text and the box it stands in, in points from the
// page's top left (pdftotext -bbox).
struct PdfWord {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  std::string Text;
};

inline std::vector<PdfWord> PdfWords(const std::string& path, int page) {
  const std::string page_ = std::to_string(page);
  const std::string xml = RunCommandStdout("timeout 60 pdftotext -bbox -f " + page_ + " -l " + page_ + " " +
                                           ShellQuote(path) + " - 2>/dev/null")
                              .Output;
  std::vector<PdfWord> words;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return words;
}

inline std::string PdfInfo(const std::string& path) {
  return RunCommandStdout("timeout 60 pdfinfo " + ShellQuote(path) + " 2>/dev/null").Output;
}

struct PagePixels {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Rgb;  // 3 bytes a pixel, rows from the top
  struct Colour {
    int R = 255, G = 255, B = 255;
  };
  Colour At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return {};
    const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 3;
    return {Rgb[i], Rgb[i + 1], Rgb[i + 2]};
  }
  // The kinds of ink the report draws with.
  bool Dark(int x, int y) const {
    const Colour c = At(x, y);
    return c.R < 110 && c.G < 110 && c.B < 110;
  }
  bool Blue(int x, int y) const {
    const Colour c = At(x, y);
    return c.B > 120 && c.R < 110 && c.B - c.R > 60;
  }
  bool Red(int x, int y) const {
    const Colour c = At(x, y);
    return c.R > 150 && c.G < 110 && c.B < 110;
  }
  // Within tolerance of an ink given in parts of one, in each channel.
  bool Near(int x, int y, double r, double g, double b, int tolerance = 30) const {
    const Colour c = At(x, y);
    auto close = [&](int have, double want) {
      return std::abs(have - static_cast<int>(want * 255 + 0.5)) <= tolerance;
    };
    return close(c.R, r) && close(c.G, g) && close(c.B, b);
  }
};

// Page page of the PDF at dpi dots an inch; an empty picture when it
// cannot be made.
inline PagePixels PdfPage(const std::string& path, int page, const std::string& scratch, int dpi = 72) {
  PagePixels p;
  const CommandResult r =
      RunCommand("timeout 60 pdftoppm -r " + std::to_string(dpi) + " -png -singlefile -f " + std::to_string(page) +
                 " -l " + std::to_string(page) + " " + ShellQuote(path) + " " + ShellQuote(scratch));
  if (r.Status != 0) return p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, (scratch + ".png").c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.Rgb.data(), 0, nullptr)) return {};
  p.Width = static_cast<int>(image.width);
  p.Height = static_cast<int>(image.height);
  return p;
}

}  // namespace vtx::test
