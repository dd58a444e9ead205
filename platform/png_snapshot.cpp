#include "platform/png_snapshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace vtx {

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live
// between setjmp and the calls that can fail, so the rows are built first.
// With file, the rows go to it; without, they are appended to memory.
bool WriteRows(FILE* file, std::string* memory, int width, int height, std::vector<png_bytep>& rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  if (file) {
    png_init_io(png, file);
  } else {
    png_set_write_fn(
        png, memory,
        [](png_structp p, png_bytep data, png_size_t length) {
          static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
        },
        [](png_structp) {});
  }
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Every mode fills a 4:3 screen: the pixel aspect is kept, so a viewer
  // shows the graph as the screen did (EGA pixels are taller than wide).
  png_set_pHYs(png, info, static_cast<png_uint_32>(width) * 3, static_cast<png_uint_32>(height) * 4,
               PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The picture's pixels as RGB rows, the palette applied.
std::vector<png_byte> RgbImage(const Graphics& g) {
  const int width = g.Width(), height = g.Height();
  std::vector<png_byte> image(static_cast<size_t>(width) * height * 3);
  Rgb colours[16];
  for (int a = 0; a < 16; ++a) colours[a] = g.AttributeRgb(a);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = colours[g.Point(x, y) & 15];
      png_byte* p = &image[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
    }
  return image;
}

std::vector<png_bytep> RowPointers(std::vector<png_byte>& image, int width, int height) {
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = &image[static_cast<size_t>(y) * width * 3];
  return rows;
}

}  // namespace

bool WritePng(const Graphics& g, const std::string& path) {
  if (!g.Active()) return false;
  std::vector<png_byte> image = RgbImage(g);
  std::vector<png_bytep> rows = RowPointers(image, g.Width(), g.Height());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = WriteRows(file, nullptr, g.Width(), g.Height(), rows);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool EncodePng(const Graphics& g, std::string& png) {
  png.clear();
  if (!g.Active()) return false;
  std::vector<png_byte> image = RgbImage(g);
  std::vector<png_bytep> rows = RowPointers(image, g.Width(), g.Height());
  if (WriteRows(nullptr, &png, g.Width(), g.Height(), rows)) return true;
  png.clear();
  return false;
}

}  // namespace vtx
