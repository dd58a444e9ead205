// Shared screen state of the toolkit: the fixed colour pairs, the current
// colours and the flags that every screen operation reads. Owned by ui/.
#pragma once

#include <string>

namespace vtx {

struct ColorPair {
  int Fg = 7;
  int Bg = 0;
  bool operator==(const ColorPair&) const = default;
};

inline constexpr ColorPair BackgroundColors{7, 0};
inline constexpr ColorPair LineColors{15, 1};
inline constexpr ColorPair WorkAreaColors{15, 1};
inline constexpr ColorPair ValueColors{14, 1};
inline constexpr ColorPair EditColors{0, 7};

struct BoxArea {
  int Column = 1, Row = 1, Width = 0, Height = 0;
};

struct ScreenState {
  ColorPair CurrentColors{7, 0};
  bool GraphicsScreenActive = false;
  int InsertMode = +1;
  std::string LastExitKey;
  BoxArea LastPromptBox;
};

inline constexpr const char* kProgramTitle = "Vantor Communications Interface Program";

}  // namespace vtx
