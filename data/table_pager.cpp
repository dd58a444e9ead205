// The table's pager: the key batch and the position line around the list view.
#include "data/table_pager.h"

#include <string>

#include "core/context.h"
#include "core/keys.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/number_format.h"

namespace vtx {

// The view calls the line source at later draws, so whatever the source refers to must outlive the
// pager.
TablePager::TablePager(ListView::LineSource lines, int count)
    : view_(ListMode::Pager, kTableWindow, std::move(lines), count) {}

void TablePager::Draw(Context& ctx) {
  view_.Draw(ctx);
  const ColorPair saved = ctx.screen.CurrentColors;
  SetColors(ctx, WorkAreaColors);
  PrintAt(ctx, 17, 12,
          " First Line: Sample " + FormatMask(First(), "####") + " Of " + FormatMask(Count(), "####") + " ");
  SetColors(ctx, saved);
}

void TablePager::TakeKeys(Context& ctx, const std::function<void(const Key&)>& screenKey) {
  std::optional<Key> key = WaitKey(ctx);
  while (key) {
    // The view is offered each key first, and screenKey gets only those it declines. The batch
    // ends when no key is waiting, so a caller's leave flag takes effect after that.
    if (!view_.HandleKey(*key)) screenKey(*key);
    key = ReadKeyNoWait(ctx);
  }
}

}  // namespace vtx
