// A picture of the graphics screen as a PNG file, the pixels in the colours
// the screen shows them (palette applied). libpng is loaded at the first
// picture: a run that keeps none never maps it.
#pragma once

#include <memory>
#include <string>

#include "platform/screen/graphics.h"
#include "platform/libraries/shared_library.h"

namespace vtx {

// libpng's functions that the pictures use, resolved when first needed.
struct PngFunctions;

class PngLibrary : public LibraryFunctions<PngFunctions> {
 public:
  static constexpr const char* kSoname = "libpng16.so.16";
  explicit PngLibrary(const std::string& soname = kSoname);
  ~PngLibrary();

  // The one the program uses.
  static PngLibrary& Program();
};

// False when no graphics mode is set, libpng cannot be loaded (the reason
// in problem when given) or the file cannot be written; a file that failed
// half-way is removed.
bool WritePng(const Graphics& g, const std::string& path, PngLibrary& library = PngLibrary::Program(),
              std::string* problem = nullptr);

// The same picture as the bytes of a PNG file, for a caller that puts them
// in place through the file service; false when no graphics mode is set or
// libpng cannot be loaded.
bool EncodePng(const Graphics& g, std::string& png, PngLibrary& library = PngLibrary::Program(),
               std::string* problem = nullptr);

}  // namespace vtx
