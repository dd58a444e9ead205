// Fuzz target: the screen renderer. Any cell contents of the text screen
// (shown as Unicode or as ASCII glyphs) turn into display cells whose glyphs are printable, one column wide, and never
// a control character (C0, DEL or C1); and the terminal writer's bytes for
// the screen carry only its escape sequences and those glyphs: nothing that
// reaches the terminal is a raw control byte. The first byte picks Unicode
// or ASCII; the rest are a start offset and cells (character, attribute).
// The graphics screen's view has a target of its own (graphics_view_fuzz).

#include "fuzz/support/fuzz_world.h"
#include "fuzz/support/grid_check.h"
#include "platform/screen/cell_screen.h"

using namespace vtx;

namespace {

void TextScreen(std::string_view cells, bool utf8) {
  CellScreen screen;
  std::size_t at = 0;
  if (cells.size() >= 2) {
    at = (static_cast<std::uint8_t>(cells[0]) | (static_cast<std::uint8_t>(cells[1]) << 8)) %
         (kScreenRows * kScreenCols);
    cells.remove_prefix(2);
  }
  for (std::size_t i = 0; i + 1 < cells.size(); i += 2, ++at) {
    const std::size_t n = at % (kScreenRows * kScreenCols);
    screen.Put(static_cast<int>(n / kScreenCols) + 1, static_cast<int>(n % kScreenCols) + 1,
               static_cast<std::uint8_t>(cells[i]), static_cast<std::uint8_t>(cells[i + 1]));
  }
  fuzz::CheckGrid(screen.ToGrid(utf8), utf8, 7);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::OpenCheckScreen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = fuzz::Bytes(data + 1, size - 1);
  TextScreen(rest, (data[0] & 1) == 0);
  return 0;
}
