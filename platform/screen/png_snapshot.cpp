#include "platform/screen/png_snapshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vtx {

struct PngFunctions {
  decltype(&::png_create_write_struct) CreateWriteStruct = nullptr;
  decltype(&::png_create_info_struct) CreateInfoStruct = nullptr;
  decltype(&::png_set_longjmp_fn) SetLongjmpFn = nullptr;
  decltype(&::png_destroy_write_struct) DestroyWriteStruct = nullptr;
  decltype(&::png_init_io) InitIo = nullptr;
  decltype(&::png_set_IHDR) SetIhdr = nullptr;
  decltype(&::png_set_pHYs) SetPhys = nullptr;
  decltype(&::png_write_info) WriteInfo = nullptr;
  decltype(&::png_write_image) WriteImage = nullptr;
  decltype(&::png_write_end) WriteEnd = nullptr;
};

PngLibrary::PngLibrary(const std::string& soname)
    : LibraryFunctions(soname, [](Functions& t) -> std::vector<SharedLibrary::Symbol> {
        return {LibraryFunction("png_create_write_struct", t.CreateWriteStruct),
                LibraryFunction("png_create_info_struct", t.CreateInfoStruct),
                LibraryFunction("png_set_longjmp_fn", t.SetLongjmpFn),
                LibraryFunction("png_destroy_write_struct", t.DestroyWriteStruct),
                LibraryFunction("png_init_io", t.InitIo),
                LibraryFunction("png_set_IHDR", t.SetIhdr),
                LibraryFunction("png_set_pHYs", t.SetPhys),
                LibraryFunction("png_write_info", t.WriteInfo),
                LibraryFunction("png_write_image", t.WriteImage),
                LibraryFunction("png_write_end", t.WriteEnd)};
      }) {}

PngLibrary::~PngLibrary() = default;

PngLibrary& PngLibrary::Program() {
  // Never destroyed: a thread still running at exit may yet call through
  // the table, as it could call the library itself.
  static PngLibrary* const library = new PngLibrary;
  return *library;
}

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live
// between setjmp and the calls that can fail, so the rows are built first.
bool WriteRows(const PngLibrary::Functions& call, FILE* file, int width, int height, std::vector<png_bytep>& rows) {
  png_structp png = call.CreateWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = call.CreateInfoStruct(png);
  // What png_jmpbuf does, through the loaded library.
  if (!info || setjmp(*call.SetLongjmpFn(png, std::longjmp, sizeof(std::jmp_buf)))) {
    call.DestroyWriteStruct(&png, info ? &info : nullptr);
    return false;
  }
  call.InitIo(png, file);
  call.SetIhdr(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Every mode fills a 4:3 screen: the pixel aspect is kept, so a viewer
  // shows the graph as the screen did (EGA pixels are taller than wide).
  call.SetPhys(png, info, static_cast<png_uint_32>(width) * 3, static_cast<png_uint_32>(height) * 4,
               PNG_RESOLUTION_UNKNOWN);
  call.WriteInfo(png, info);
  call.WriteImage(png, rows.data());
  call.WriteEnd(png, nullptr);
  call.DestroyWriteStruct(&png, &info);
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

// The library loaded, or false with its reason.
bool Loaded(PngLibrary& library, std::string* problem) {
  const bool loaded = library.Load();
  if (problem) *problem = loaded ? std::string() : library.Problem();
  return loaded;
}

// The picture through file; false when libpng gave up on it.
bool WritePicture(const Graphics& g, PngLibrary& library, FILE* file) {
  std::vector<png_byte> image = RgbImage(g);
  std::vector<png_bytep> rows = RowPointers(image, g.Width(), g.Height());
  return WriteRows(library.Call(), file, g.Width(), g.Height(), rows);
}

}  // namespace

bool WritePng(const Graphics& g, const std::string& path, PngLibrary& library, std::string* problem) {
  if (problem) problem->clear();
  if (!g.Active() || !Loaded(library, problem)) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = WritePicture(g, library, file);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool EncodePng(const Graphics& g, std::string& png, PngLibrary& library, std::string* problem) {
  png.clear();
  if (problem) problem->clear();
  if (!g.Active() || !Loaded(library, problem)) return false;
  // The bytes gather in memory through a stream of its own.
  char* bytes = nullptr;
  std::size_t size = 0;
  FILE* memory = open_memstream(&bytes, &size);
  if (!memory) return false;
  bool ok = WritePicture(g, library, memory);
  ok = std::fclose(memory) == 0 && ok;
  if (ok) png.assign(bytes, size);
  std::free(bytes);
  return ok;
}

}  // namespace vtx
