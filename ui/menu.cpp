/*
 * Shows a framed list of items and lets the user pick one by arrow keys or first letter.
 * MenuSelect hands two closures to the screen loop: the key handler moves the current item and
 * says whether to redraw or leave, and the draw repaints just the two items involved. Choices
 * count from 1, with 0 for ESC. MenuLabels and ChosenItem link a table of menu items to those
 * numbers.
 */
#include "ui/menu.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "ui/boxes.h"
#include "ui/colors.h"
#include "ui/current_colors.h"
#include "ui/screen_loop.h"
#include "ui/text_screen.h"

namespace vtx {

namespace {}  // namespace

// The current item is written back even after ESC, so a caller that keeps the variable reopens the
// menu where the highlight stood. A column of 0 is replaced by the centred one.
int MenuSelect(Context& ctx, Column& column, Row row, const std::string& title, const std::vector<std::string>& items,
               int& current) {
  ShowMessage(ctx, kMenuHint);
  ColorKeeper keep(ctx);
  const int n = static_cast<int>(items.size());
  size_t longest = title.size();
  for (const auto& item : items) longest = std::max(longest, item.size());
  const int width = static_cast<int>(longest) + 4, height = n + 2;
  if (column == Column(0)) column = CentredColumn(width);
  DrawWindow(ctx, column, row, width, height, WorkAreaColors, title);
  auto showItem = [&](int i, ColorPair colors) {
    SetColors(ctx, colors);
    PrintAt(ctx, row + i, column + 2, items[static_cast<size_t>(i - 1)]);
  };
  for (int i = 1; i <= n; ++i) showItem(i, WorkAreaColors);
  // The inner max keeps the upper bound from falling below 1 for an empty list, which std::clamp
  // does not allow.
  current = std::clamp(current, 1, std::max(n, 1));
  // The item shown highlighted; a draw moves the highlight from it to the
  // current one.
  int shown = current;
  const auto draw = [&] {
    // The plain print must come first: on the first draw both are the same item, and the other
    // order would wipe out the highlight.
    showItem(shown, WorkAreaColors);
    showItem(current, EditColors);
    ShowCursor(ctx, false);
    shown = current;
  };
  int result = 0;
  const auto handleKey = [&](const Key& key) {
    const int before = current;
    if (!key.IsExtended()) {
      if (key.Char == ascii::Enter) {
        result = current;
        return KeyResult::Leave;
      }
      if (key.Char == ascii::Esc) {
        result = 0;
        return KeyResult::Leave;
      }
      if (key.Char >= 33 && key.Char <= 126) {
        // Only the typed letter is raised to upper case, so an item starting with a small letter
        // is not found.
        char wanted = static_cast<char>(std::toupper(key.Char));
        // The search starts after the current item and wraps: with 5 items and 4 current it tries
        // 5, 1, 2, 3.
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
    return current == before ? KeyResult::Ignored : KeyResult::Redraw;
  };
  RunScreenLoop(ctx, draw, handleKey);
  EraseBox(ctx, column, row, width, height);
  ClearMessageLine(ctx);
  return result;
}

std::vector<std::string> MenuLabels(std::span<const MenuItem> items) {
  std::vector<std::string> labels;
  for (const MenuItem& item : items) labels.emplace_back(item.Label);
  return labels;
}

// A choice outside the list, such as the 0 of ESC, gives the last item: of three items, 2 gives
// the second and 0 the third. The list must not be empty, and the reference is valid only as long
// as the caller's items.
const MenuItem& ChosenItem(std::span<const MenuItem> items, int choice) {
  const int n = static_cast<int>(items.size());
  return items[static_cast<size_t>(choice >= 1 && choice <= n ? choice - 1 : n - 1)];
}

}  // namespace vtx
