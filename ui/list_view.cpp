// The scrolling list view: key handling over the list position and a draw
// that compares the position with what the window last showed.
#include "ui/list_view.h"

#include <algorithm>
#include <cstdlib>

#include "core/context.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {

namespace {

// x / 2 rounded to the nearest integer, halves to the even neighbour: the
// rounding of the highlight's line in the window.
int HalfRoundedEven(int x) {
  const int down = x / 2;
  return x % 2 != 0 && down % 2 != 0 ? down + 1 : down;
}

}  // namespace

ListView::ListView(ListMode mode, ListGeometry geometry, LineSource lines, int count, ListColors colors)
    : mode_(mode), geometry_(geometry), lines_(std::move(lines)), count_(std::max(count, 0)), colors_(colors) {}

int ListView::Clamp(int entry) const { return std::clamp(entry, 1, std::max(count_, 1)); }

int ListView::FirstFor(int selected) const {
  if (mode_ == ListMode::Pager) return selected;
  return selected - HalfRoundedEven(geometry_.Lines - 1);
}

int ListView::First() const { return FirstFor(selected_); }

void ListView::MoveTo(int entry) { selected_ = Clamp(entry); }

bool ListView::SearchFirstLetter(std::uint8_t ch) {
  const char wanted = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  for (int step = 1; step <= count_; ++step) {
    const int entry = (selected_ - 1 + step) % count_ + 1;
    const std::string text = lines_(entry);
    if (!text.empty() && text[0] == wanted) {
      selected_ = entry;
      break;
    }
  }
  return true;
}

bool ListView::HandleKey(const Key& key) {
  const int last = std::max(count_, 1);
  const bool wraps = mode_ == ListMode::Highlight;
  if (!key.IsExtended()) {
    if (mode_ == ListMode::Highlight && key.Char >= 33 && key.Char <= 126) return SearchFirstLetter(key.Char);
    return false;
  }
  switch (key.Scan) {
    case scan::Up: selected_ = wraps && selected_ == 1 ? last : Clamp(selected_ - 1); break;
    case scan::Down: selected_ = wraps && selected_ == last ? 1 : Clamp(selected_ + 1); break;
    case scan::PgUp: selected_ = Clamp(selected_ - geometry_.Lines); break;
    case scan::PgDn: selected_ = Clamp(selected_ + geometry_.Lines); break;
    case scan::Home: selected_ = 1; break;
    case scan::End: selected_ = last; break;
    default: return false;
  }
  return true;
}

void ListView::DrawLine(Context& ctx, int line, int first) {
  const int entry = first + line;
  const bool isEntry = entry >= 1 && entry <= count_;
  std::string text = isEntry ? lines_(entry) : std::string();
  // A line never leaves the window, and always covers it: a shorter line is
  // made up with blanks, so what the window shows depends on the position
  // alone. The highlight covers the entry's own text.
  if (static_cast<int>(text.size()) > geometry_.Width) text.resize(static_cast<std::size_t>(geometry_.Width));
  const Row row = geometry_.Top + line;
  SetColors(ctx, mode_ == ListMode::Highlight && isEntry && entry == selected_ ? colors_.Highlighted : colors_.Normal);
  PrintAt(ctx, row, geometry_.Left, text);
  if (static_cast<int>(text.size()) < geometry_.Width) {
    SetColors(ctx, colors_.Normal);
    PrintAt(ctx, row, geometry_.Left + static_cast<int>(text.size()),
            std::string(static_cast<std::size_t>(geometry_.Width) - text.size(), ' '));
  }
}

void ListView::DrawAll(Context& ctx, int first) {
  for (int line = 0; line < geometry_.Lines; ++line) DrawLine(ctx, line, first);
}

void ListView::Draw(Context& ctx) {
  const int first = First();
  // In both modes the first line follows the position, so an unmoved first
  // line means an unchanged window.
  if (shownValid_ && first == shownFirst_) return;
  const ColorPair saved = ctx.screen.CurrentColors;
  const int moved = first - shownFirst_;
  if (shownValid_ && std::abs(moved) == 1) {
    const Row bottom = geometry_.Top + geometry_.Lines - 1;
    const Column right = geometry_.Left + geometry_.Width - 1;
    ctx.text.Scroll(geometry_.Top.Value(), geometry_.Left.Value(), bottom.Value(), right.Value(), moved,
                    MakeAttribute(colors_.Normal.Fg, colors_.Normal.Bg));
    DrawLine(ctx, moved > 0 ? geometry_.Lines - 1 : 0, first);
    if (mode_ == ListMode::Highlight) {
      // The highlight stays on its line while the entries move under it:
      // the entry that left it and the one that came to it change colour.
      for (int entry : {shownSelected_, selected_}) {
        const int line = entry - first;
        if (line >= 0 && line < geometry_.Lines) DrawLine(ctx, line, first);
      }
    }
  } else {
    DrawAll(ctx, first);
  }
  SetColors(ctx, saved);
  shownValid_ = true;
  shownFirst_ = first;
  shownSelected_ = selected_;
}

}  // namespace vtx
