// The table's pager: the position line around the list view.
#include "data/table_pager.h"

#include "core/context.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/number_format.h"

namespace vtx {

// The count is fixed here for the pager's life, so a set of another length needs a new pager.
TablePager::TablePager(ListView::LineSource lines, int count, std::string lineName)
    : view_(ListMode::Pager, kTableWindow, std::move(lines), count), lineName_(std::move(lineName)) {}

// The position line goes on row 17, just under the twelve list rows, and the caller's colours are
// put back after it.
void TablePager::Draw(Context& ctx) {
  view_.Draw(ctx);
  const ColorPair saved = ctx.screen.CurrentColors;
  SetColors(ctx, WorkAreaColors);
  PrintAt(ctx, Row(17), Column(12),
          " First Line: " + lineName_ + " " + FormatMask(First(), "####") + " Of " + FormatMask(Count(), "####") + " ");
  SetColors(ctx, saved);
}

}  // namespace vtx
