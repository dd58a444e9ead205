// Glyph tables of graphics-mode text, generated at build time from the
// console fonts: one entry per code-page-437 byte, one byte per pixel row,
// the leftmost pixel in bit 7.
#pragma once

#include <cstdint>

namespace vtx {

extern const std::uint8_t kConsoleFont8[256][8];    // 8 x 8 cells
extern const std::uint8_t kConsoleFont14[256][14];  // 8 x 14 cells

}  // namespace vtx
