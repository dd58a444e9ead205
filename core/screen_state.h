// Shared screen state of the toolkit: the current colours and the flags
// that every screen operation reads. The context carries it; only ui/
// changes it.
#pragma once

namespace vtx {

// A foreground on a background, numbers of the standard 16-colour text
// palette; ui/colors.h names the pairs the screens use.
struct ColorPair {
  int Fg = 7;
  int Bg = 0;
  bool operator==(const ColorPair&) const = default;
};

// The key that ended the last EditField; None before the first.
enum class ExitKey { None, Enter, Tab, Esc, Up, Down };

struct BoxArea {
  int Column = 1, Row = 1, Width = 0, Height = 0;
};

struct ScreenState {
  ColorPair CurrentColors{7, 0};
  int InsertMode = +1;
  ExitKey LastExitKey = ExitKey::None;
  BoxArea LastPromptBox;
};

}  // namespace vtx
