// The screen toolkit every screen is built from: menus, the field editor,
// boxes, the message and alert lines, colours, waits and the warning beep.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/colors.h"

namespace vtx {

struct Context;

// Code-page-437 texts of the message line.
extern const std::string kMenuHint;       // arrows "=Move | " enter "=Select | <ESC>=Exit Menu"
extern const std::string kInputBoxHint;   // enter "= Continue | <ESC> = Cancel"
extern const std::string kEnterSymbol;    // bytes 17, 196, 217

inline constexpr std::uint8_t kShadeChar = 177;

// Returns the chosen item 1..n, or 0 for ESC. column 0 centres the box (and
// is written back); current holds the item highlighted last.
int MenuSelect(Context& ctx, int& column, int row, const std::string& title,
               const std::vector<std::string>& items, int& current);
// A menu as a table: each item's text and what choosing it does; no action
// for the item that leaves the menu (the last one).
struct MenuItem {
  const char* Label;
  void (*Action)(Context& ctx);
};
std::vector<std::string> MenuLabels(std::span<const MenuItem> items);
// The item a MenuSelect result stands for: ESC (0) acts like the last item.
const MenuItem& ChosenItem(std::span<const MenuItem> items, int choice);

// The key that ended a field's editing.
enum class ExitKey { Enter, Tab, Esc, Up, Down };
// The text a field's editing left, and the key that ended it (after ESC the
// text it started with).
struct EditedField {
  std::string Text;
  ExitKey Key;
};
// Edits value in place at the cursor, as wide as value.
EditedField EditField(Context& ctx, const std::string& value);
// The edited value, or nothing when the user cancelled with ESC.
std::optional<std::string> InputBox(Context& ctx, int& row, const std::string& value, const std::string& prompt);
void PromptBox(Context& ctx, int& column, int& row, const std::string& text, int fg, int bg);
inline void PromptBox(Context& ctx, int& column, int& row, const std::string& text, ColorPair c) {
  PromptBox(ctx, column, row, text, c.Fg, c.Bg);
}
void ErasePromptBox(Context& ctx);
void DrawWindow(Context& ctx, int column, int row, int width, int height, int fg, int bg,
                const std::string& title);
inline void DrawWindow(Context& ctx, int column, int row, int width, int height, ColorPair c,
                       const std::string& title) {
  DrawWindow(ctx, column, row, width, height, c.Fg, c.Bg, title);
}
void EraseBox(Context& ctx, int column, int row, int width, int height);
void ShowMessage(Context& ctx, const std::string& text);
void ClearMessageLine(Context& ctx);
void ShowAlert(Context& ctx, const std::string& text);
void RestoreTitleLine(Context& ctx);
void SetColors(Context& ctx, int fg, int bg);
inline void SetColors(Context& ctx, ColorPair c) { SetColors(ctx, c.Fg, c.Bg); }
void WaitForKey(Context& ctx);
void ErrorBeep(Context& ctx);
void Delay(Context& ctx, double seconds);
std::string YesNoText(int flag);
void TrimText(std::string& text);

// The start column of a text or box of width w centred on the screen.
int CentredColumn(int width);

// Remembers the current colours and sets them back when the scope ends, so
// a screen or dialog leaves its caller's colours as it found them. Release
// keeps the colours set now instead, for the paths that end on a repainted
// screen.
class ColorKeeper {
 public:
  explicit ColorKeeper(Context& ctx);
  ~ColorKeeper();
  ColorKeeper(const ColorKeeper&) = delete;
  ColorKeeper& operator=(const ColorKeeper&) = delete;
  void Release() { released_ = true; }

 private:
  Context& ctx_;
  ColorPair saved_;
  bool released_ = false;
};

}  // namespace vtx
