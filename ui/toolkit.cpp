/*
 * Draws and runs the text-mode dialogs. Menus and input boxes paint a window, loop on WaitKey
 * until a closing key, then shade the area over; a prompt box stays until ErasePromptBox is
 * called. Text goes out through PrintAt in the context's current colours, which ColorKeeper
 * objects put back when a helper returns. DrawWindow writes cells directly and touches neither
 * those colours nor the print position.
 */
#include "ui/toolkit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/context.h"
#include "ui/clock.h"
#include "ui/keys.h"
#include "ui/sound.h"
#include "ui/text_screen.h"

namespace vtx {

const std::string kEnterSymbol = "\x11\xC4\xD9";
// Must stay below kEnterSymbol: the strings of one file are initialised in the order they are
// defined.
const std::string kMenuHint = "\x18\x19=Move | " + kEnterSymbol + "=Select | <ESC>=Exit Menu";
const std::string kInputBoxHint = kEnterSymbol + "= Continue | <ESC> = Cancel";

namespace {

constexpr std::uint8_t kEsc = 27, kEnter = 13, kTab = 9, kBackspace = 8;

// CINT: to the nearest integer, halves to the even neighbour.
int Cint(double v) { return static_cast<int>(std::nearbyint(v)); }

bool IsAcceptedFieldChar(std::uint8_t c) {
  if (c == ' ' || c == '!' || (c >= '#' && c <= ')') || c == '-' || c == '.') return true;
  if ((c >= '0' && c <= '9') || c == '@' || (c >= 'A' && c <= 'Z')) return true;
  if (c == '^' || c == '_' || c == '`' || (c >= 'a' && c <= 'z')) return true;
  return c == '{' || c == '}' || c == '~';
}

}  // namespace

ColorKeeper::ColorKeeper(Context& ctx) : ctx_(ctx), saved_(ctx.screen.CurrentColors) {}

ColorKeeper::~ColorKeeper() {
  if (!released_) SetColors(ctx_, saved_);
}

// Centres on 80 columns: width 20 gives 31 (columns 31 to 50), and an odd width leans left, as 21
// gives 30 (30 to 50).
int CentredColumn(int width) { return static_cast<int>(std::floor(40 - width / 2.0)) + 1; }

void SetColors(Context& ctx, int fg, int bg) {
  if (ctx.graphics.Active()) return;
  ctx.screen.CurrentColors = ColorPair{fg, bg};
}

void DrawWindow(Context& ctx, int column, int row, int width, int height, int fg, int bg,
                const std::string& title) {
  CellScreen& s = ctx.text;
  std::uint8_t attr = MakeAttribute(fg, bg);
  int right = column + width - 1, bottom = row + height - 1;
  for (int r = row; r <= bottom; ++r)
    for (int c = column; c <= right; ++c) {
      std::uint8_t ch = ' ';
      if (r == row || r == bottom) ch = 205;
      if (c == column || c == right) ch = 186;
      if (r == row && c == column) ch = 201;
      if (r == row && c == right) ch = 187;
      if (r == bottom && c == column) ch = 200;
      if (r == bottom && c == right) ch = 188;
      s.Put(r, c, ch, attr);
    }
  // A title must leave room for its brackets and the corners: width 20 takes up to 15 characters,
  // and a longer one is left out whole.
  if (!title.empty() && static_cast<int>(title.size()) + 2 < width - 2) {
    std::string framed = "[" + title + "]";
    for (size_t i = 0; i < framed.size(); ++i)
      s.Put(row, column + 1 + static_cast<int>(i), static_cast<std::uint8_t>(framed[i]), attr);
  }
  // The shadow falls to the left and below: a box at column 10, width 20, darkens columns 8 and 9
  // beside it and 8 to 27 under it.
  std::uint8_t shadow = MakeAttribute(fg, 0);
  for (int r = row + 1; r <= bottom; ++r) {
    s.Put(r, column - 2, ' ', shadow);
    s.Put(r, column - 1, ' ', shadow);
  }
  for (int c = column - 2; c < column - 2 + width; ++c) s.Put(row + height, c, ' ', shadow);
}

void EraseBox(Context& ctx, int column, int row, int width, int height) {
  ColorKeeper keep(ctx);
  SetColors(ctx, BackgroundColors);
  // Covers box and shadow: column 10, width 20 shades columns 8 to 29, and the loop takes one row
  // more than the height. The start is held at column 1, since Locate rejects a smaller one.
  int start = std::max(column - 2, 1);
  std::string shade(static_cast<size_t>(width + 2), static_cast<char>(kShadeChar));
  for (int r = row; r <= row + height; ++r) PrintAt(ctx, r, start, shade);
}

void ClearMessageLine(Context& ctx) {
  ColorKeeper keep(ctx);
  SetColors(ctx, LineColors);
  PrintAt(ctx, 25, 1, std::string(79, ' '));
  ShowCursor(ctx, false);
}

void ShowMessage(Context& ctx, const std::string& text) {
  // Blanked first, so a shorter message leaves no rest of the last one; an empty text just clears
  // the line.
  ClearMessageLine(ctx);
  {
    ColorKeeper keep(ctx);
    SetColors(ctx, LineColors);
    PrintAt(ctx, 25, CentredColumn(static_cast<int>(text.size())), text);
    ShowCursor(ctx, false);
  }
  if (ctx.graphics.Active()) Delay(ctx, 0.5);
}

void ShowAlert(Context& ctx, const std::string& text) {
  if (ctx.graphics.Active()) {
    ShowMessage(ctx, text);
    return;
  }
  {
    ColorKeeper keep(ctx);
    SetColors(ctx, AlertColors);
    PrintAt(ctx, 1, 1, std::string(80, ' '));
    // Halves round to even: 21 characters give 29.5 and so 30 blanks, 23 give 28.5 and so 28.
    int lead = std::max(Cint((80 - static_cast<double>(text.size())) / 2), 0);
    PrintAt(ctx, 1, 1, std::string(static_cast<size_t>(lead), ' ') + text);
  }
  // The next Print starts below the alert instead of over it.
  Locate(ctx, 2, 1);
}

void RestoreTitleLine(Context& ctx) {
  if (ctx.graphics.Active()) {
    ShowMessage(ctx, "");
    return;
  }
  ColorKeeper keep(ctx);
  SetColors(ctx, LineColors);
  PrintAt(ctx, 1, 1, std::string(80, ' '));
  PrintAt(ctx, 1, 1, std::string(20, ' ') + kProgramTitle);
}

void WaitForKey(Context& ctx) {
  ShowMessage(ctx, "Press Any Key To Continue");
  WaitKey(ctx);
  if (ctx.graphics.Active())
    ShowMessage(ctx, "");
  else
    ClearMessageLine(ctx);
}

void ErrorBeep(Context& ctx) {
  Sound(ctx, 500, 2);
  SoundPause(ctx, 1);
  Sound(ctx, 500, 2);
}

void Delay(Context& ctx, double seconds) { WaitClockTicks(ctx, seconds, WaitEnd::PastTheTime, false); }

std::string YesNoText(int flag) { return flag ? "YES" : "NO "; }

// The NUL cut comes first, so bytes behind it can't count as text: "  AB ", a NUL and "xy" become
// "AB".
void TrimText(std::string& text) {
  auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Returns a choice from 1, or 0 on ESC; current follows the highlight even then. A column of 0 is
// replaced by the centred one and handed back, so a repeated call opens at the same place.
int MenuSelect(Context& ctx, int& column, int row, const std::string& title,
               const std::vector<std::string>& items, int& current) {
  ShowMessage(ctx, kMenuHint);
  ColorKeeper keep(ctx);
  const int n = static_cast<int>(items.size());
  size_t longest = title.size();
  for (const auto& item : items) longest = std::max(longest, item.size());
  const int width = static_cast<int>(longest) + 4, height = n + 2;
  if (column == 0) column = CentredColumn(width);
  DrawWindow(ctx, column, row, width, height, WorkAreaColors, title);
  auto showItem = [&](int i, ColorPair colors) {
    SetColors(ctx, colors);
    PrintAt(ctx, row + i, column + 2, items[static_cast<size_t>(i - 1)]);
  };
  for (int i = 1; i <= n; ++i) showItem(i, WorkAreaColors);
  current = std::clamp(current, 1, std::max(n, 1));
  int previous = current;
  int result = -1;
  while (result < 0) {
    // Old row first, then the new one: when both are the same row, the highlight must be painted
    // last.
    showItem(previous, WorkAreaColors);
    showItem(current, EditColors);
    ShowCursor(ctx, false);
    previous = current;
    Key key = WaitKey(ctx);
    if (!key.IsExtended()) {
      if (key.Char == kEnter) {
        result = current;
      } else if (key.Char == kEsc) {
        result = 0;
      } else if (key.Char >= 33 && key.Char <= 126) {
        char wanted = static_cast<char>(std::toupper(key.Char));
        // Searches the other items from the row below, wrapping round: with 5 items and row 4 it
        // tries 5, 1, 2, 3. Pressing a letter again thus steps through the items that share it.
        for (int i = current % n + 1; i != current; i = i % n + 1) {
          if (!items[static_cast<size_t>(i - 1)].empty() && items[static_cast<size_t>(i - 1)][0] == wanted) {
            current = i;
            break;
          }
        }
      }
    } else {
      switch (key.Scan) {
        case scan::Up: current = current == 1 ? n : current - 1; break;
        case scan::Down: current = current == n ? 1 : current + 1; break;
        case scan::Home: current = 1; break;
        case scan::End: current = n; break;
        default: break;
      }
    }
  }
  EraseBox(ctx, column, row, width, height);
  ClearMessageLine(ctx);
  return result;
}

std::vector<std::string> MenuLabels(std::span<const MenuItem> items) {
  std::vector<std::string> labels;
  for (const MenuItem& item : items) labels.emplace_back(item.Label);
  return labels;
}

// Pairs a MenuSelect result with its item; 0 from ESC, or any other number outside the list, picks
// the last item. items must not be empty.
const MenuItem& ChosenItem(std::span<const MenuItem> items, int choice) {
  const int n = static_cast<int>(items.size());
  return items[static_cast<size_t>(choice >= 1 && choice <= n ? choice - 1 : n - 1)];
}

// The field starts at the current print position, so callers Locate first. Its width is the length
// of value, and every edit keeps that length, so each repaint covers the old text.
EditedField EditField(Context& ctx, const std::string& value) {
  const int row = ctx.text.CursorRow, col = ctx.text.CursorCol;
  const int width = static_cast<int>(value.size());
  const std::string original = value;
  std::string v = value;
  ExitKey exit = ExitKey::Enter;
  ColorKeeper keep(ctx);
  SetColors(ctx, EditColors);
  auto show = [&] { PrintAt(ctx, row, col, v); };
  show();
  int pos = 1;
  for (;;) {
    Locate(ctx, row, col + pos - 1);
    ShowCursor(ctx, true);
    Key key = WaitKey(ctx);
    if (!key.IsExtended()) {
      std::uint8_t c = key.Char;
      if (c == kEnter) { exit = ExitKey::Enter; break; }
      if (c == kTab) { exit = ExitKey::Tab; break; }
      if (c == kEsc) { exit = ExitKey::Esc; v = original; break; }
      if (c == kBackspace) {
        if (pos > 1) {
          // A blank joins at the end to keep the width: backspace at position 3 of "ABC" gives "AC
          // " and position 2.
          v.erase(static_cast<size_t>(pos - 2), 1);
          v += ' ';
          --pos;
          show();
        }
        continue;
      }
      if (IsAcceptedFieldChar(c) && width > 0) {
        if (ctx.screen.InsertMode == 1) {
          // Inserting pushes the last character out: X at position 2 of "ABC" gives "AXB".
          v.insert(static_cast<size_t>(pos - 1), 1, static_cast<char>(c));
          v.resize(static_cast<size_t>(width));
        } else {
          v[static_cast<size_t>(pos - 1)] = static_cast<char>(c);
        }
        pos = std::min(pos + 1, width);
        show();
      }
      continue;
    }
    switch (key.Scan) {
      case scan::Up: exit = ExitKey::Up; goto done;
      case scan::Down: exit = ExitKey::Down; goto done;
      case scan::Left: pos = std::max(pos - 1, 1); break;
      case scan::Right: pos = std::min(pos + 1, std::max(width, 1)); break;
      case scan::Home: pos = 1; break;
      case scan::End: pos = std::max(width, 1); break;
      // The mode lives in the shared screen state, so it carries over to the next field.
      case scan::Ins: ctx.screen.InsertMode = ctx.screen.InsertMode == 1 ? -1 : 1; break;
      case scan::Del:
        if (width > 0) {
          v.erase(static_cast<size_t>(pos - 1), 1);
          v += ' ';
          show();
        }
        break;
      default: break;
    }
  }
done:
  SetColors(ctx, ValueColors);
  PrintAt(ctx, row, col, v);
  ShowCursor(ctx, false);
  return EditedField{v, exit};
}

std::optional<std::string> InputBox(Context& ctx, int& row, const std::string& value, const std::string& prompt) {
  SetColors(ctx, LineColors);
  if (row == 0) row = 10;
  const int width = static_cast<int>(prompt.size() + value.size()) + 4;
  const int left = CentredColumn(width);
  DrawWindow(ctx, left, row, width, 3, WorkAreaColors, "");
  ShowMessage(ctx, kInputBoxHint);
  PrintAt(ctx, row + 1, left + 2, prompt);
  const int fieldCol = left + 2 + static_cast<int>(prompt.size());
  // TAB, up and down leave the box's one field for itself: it is edited
  // again until ENTER or ESC.
  EditedField edited{value, ExitKey::Tab};
  while (edited.Key != ExitKey::Enter && edited.Key != ExitKey::Esc) {
    Locate(ctx, row + 1, fieldCol);
    // The edited text goes back in, so TAB keeps what was typed; ESC in a later round restores
    // that round's text, but the box discards it and returns nothing.
    edited = EditField(ctx, edited.Text);
  }
  EraseBox(ctx, left, row, width, 3);
  if (edited.Key == ExitKey::Esc) return std::nullopt;
  return edited.Text;
}

void PromptBox(Context& ctx, int& column, int& row, const std::string& text, int fg, int bg) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    // Splits at each bar, so "A||B" has an empty middle line; after 20 lines the rest is dropped.
    size_t bar = text.find('|', start);
    lines.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos || lines.size() == 20) break;
    start = bar + 1;
  }
  size_t longest = 0;
  for (const auto& l : lines) longest = std::max(longest, l.size());
  const int width = static_cast<int>(longest) + 4, height = static_cast<int>(lines.size()) + 2;
  if (column == 0) column = CentredColumn(width);
  if (row == 0) row = static_cast<int>(std::floor(12 - height / 2.0)) + 1;
  // Stored once column and row are final, since ErasePromptBox has only this record; a second box
  // replaces it.
  ctx.screen.LastPromptBox = BoxArea{column, row, width, height};
  ColorKeeper keep(ctx);
  DrawWindow(ctx, column, row, width, height, fg, bg, "");
  SetColors(ctx, fg, bg);
  for (size_t i = 0; i < lines.size(); ++i) PrintAt(ctx, row + 1 + static_cast<int>(i), column + 2, lines[i]);
}

void ErasePromptBox(Context& ctx) {
  const BoxArea& b = ctx.screen.LastPromptBox;
  EraseBox(ctx, b.Column, b.Row, b.Width, b.Height);
}

}  // namespace vtx
