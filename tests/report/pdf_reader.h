// A PDF read back as a person would see it, through poppler's own tools:
// its text (pdftotext), its page count and size (pdfinfo), and a page as
// pixels at 72 dots an inch (pdftoppm), one pixel to a point.
#pragma once

#include <png.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_command.h"

namespace vtx::test {

inline std::string PdfText(const std::string& path) {
  return RunCommandStdout("pdftotext -layout " + ShellQuote(path) + " - 2>/dev/null").Output;
}

// A word of a page's text and the box it stands in, in points from the
// page's top left (pdftotext -bbox).
struct PdfWord {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  std::string Text;
};

inline std::vector<PdfWord> PdfWords(const std::string& path, int page) {
  const std::string page_ = std::to_string(page);
  const std::string xml =
      RunCommandStdout("pdftotext -bbox -f " + page_ + " -l " + page_ + " " + ShellQuote(path) + " - 2>/dev/null")
          .Output;
  std::vector<PdfWord> words;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  return words;
}

inline std::string PdfInfo(const std::string& path) {
  return RunCommandStdout("pdfinfo " + ShellQuote(path) + " 2>/dev/null").Output;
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
};

// Page page of the PDF at 72 dpi; an empty picture when it cannot be made.
inline PagePixels PdfPage(const std::string& path, int page, const std::string& scratch) {
  PagePixels p;
  const CommandResult r = RunCommand("pdftoppm -r 72 -png -singlefile -f " + std::to_string(page) + " -l " +
                                     std::to_string(page) + " " + ShellQuote(path) + " " + ShellQuote(scratch));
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
