// Shared screen state of the toolkit: the current colours, the insert mode
// every field starts in and the last prompt box. The context carries it;
// only ui/ changes it.
#pragma once

#include "util/screen_position.h"

namespace vtx {

// A foreground on a background, numbers of the standard 16-colour text
// palette; ui/colors.h names the pairs the screens use.
struct ColorPair {
  int Fg = 7;
  int Bg = 0;
  bool operator==(const ColorPair&) const = default;
};

struct BoxArea {
  vtx::Column Column{1};
  vtx::Row Row{1};
  int Width = 0, Height = 0;
};

struct ScreenState {
  ColorPair CurrentColors{7, 0};
  int InsertMode = +1;
  BoxArea LastPromptBox;
};

}  // namespace vtx
