// The menus: a box of items, one highlighted, chosen with the arrows, Home,
// End, an item's first letter and ENTER; ESC leaves.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ui/message_lines.h"
#include "util/screen_position.h"

namespace vtx {

struct Context;

// The message line under a menu.
inline const std::string kMenuHint = "\x18\x19=Move | " + kEnterSymbol + "=Select | <ESC>=Exit Menu";

// Returns the chosen item 1..n, or 0 for ESC. column 0 centres the box (and
// is written back); current holds the item highlighted last.
int MenuSelect(Context& ctx, Column& column, Row row, const std::string& title, const std::vector<std::string>& items,
               int& current);
// A menu as a table: each item's text and what choosing it does; no action
// for the item that leaves the menu (the last one).
struct MenuItem {
  const char* Label;
  void (*Action)(Context& ctx);
};
std::vector<std::string> MenuLabels(std::span<const MenuItem> items);
// The item a MenuSelect result stands for: ESC (0) acts like the last item.
const MenuItem& ChosenItem(std::span<const MenuItem> items, int choice);

}  // namespace vtx
