// Shared screen state of the toolkit: the current colours and the flags
// that every screen operation reads. Owned by ui/.
#pragma once

#include "ui/colors.h"

namespace vtx {

// The key that ended the last EditField; None before the first.
enum class ExitKey { None, Enter, Tab, Esc, Up, Down };

struct BoxArea {
  int Column = 1, Row = 1, Width = 0, Height = 0;
};

struct ScreenState {
  ColorPair CurrentColors{7, 0};
  bool GraphicsScreenActive = false;
  int InsertMode = +1;
  ExitKey LastExitKey = ExitKey::None;
  BoxArea LastPromptBox;
};

inline constexpr const char* kProgramTitle = "Vantor Communications Interface Program";

}  // namespace vtx
