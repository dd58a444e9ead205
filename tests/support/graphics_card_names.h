// The adapters by the names users know them by, for test tables and
// readable failure output.
#pragma once

#include <ostream>
#include <string>

#include "core/graphics_card.h"

namespace vtx {

namespace test {

// "HGC", "CGA", "EGA", "VGA"; anything else is no adapter.
inline GraphicsCard GraphicsCardNamed(const std::string& name) {
  if (name == "HGC") return GraphicsCard::Hgc;
  if (name == "CGA") return GraphicsCard::Cga;
  if (name == "EGA") return GraphicsCard::Ega;
  if (name == "VGA") return GraphicsCard::Vga;
  return GraphicsCard::None;
}

inline const char* NameOf(GraphicsCard card) {
  switch (card) {
    case GraphicsCard::Hgc: return "HGC";
    case GraphicsCard::Cga: return "CGA";
    case GraphicsCard::Ega: return "EGA";
    case GraphicsCard::Vga: return "VGA";
    case GraphicsCard::None: break;
  }
  return "none";
}

}  // namespace test

// gtest prints an adapter by its name.
inline void PrintTo(GraphicsCard card, std::ostream* os) { *os << test::NameOf(card); }

}  // namespace vtx
