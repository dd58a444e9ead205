#include "ui/text_screen.h"

#include "core/context.h"
#include "core/error_handler.h"

namespace vtx {

namespace {
std::uint8_t CurrentAttribute(const Context& ctx) {
  return MakeAttribute(ctx.screen.CurrentColors.Fg, ctx.screen.CurrentColors.Bg);
}
}  // namespace

void Locate(Context& ctx, Row row, Column col) {
  // Reported, then skipped: the handler's answer to this number is to go on.
  if (row < Row(1) || row > Row(kScreenRows) || col < Column(1) || col > Column(kScreenCols)) {
    ErrorHandler(ctx, kIllegalFunctionCall);
    return;
  }
  ctx.text.CursorRow = row.Value();
  ctx.text.CursorCol = col.Value();
}

void Print(Context& ctx, std::string_view text) {
  CellScreen& s = ctx.text;
  if (ctx.graphics.Active()) {
    ctx.graphics.PrintText(s.CursorRow, s.CursorCol, text);
    s.CursorCol += static_cast<int>(text.size());
    if (s.CursorCol > kScreenCols) s.CursorCol = kScreenCols;
    return;
  }
  std::uint8_t attr = CurrentAttribute(ctx);
  for (char c : text) {
    s.Put(s.CursorRow, s.CursorCol, static_cast<std::uint8_t>(c), attr);
    // The print position stays on the last column, as writing there does
    // not scroll a full-screen display.
    if (s.CursorCol < kScreenCols) ++s.CursorCol;
  }
}

void PrintAt(Context& ctx, Row row, Column col, std::string_view text) {
  Locate(ctx, row, col);
  Print(ctx, text);
}

void ClearScreen(Context& ctx) {
  if (ctx.graphics.Active()) {
    ctx.graphics.Clear();
  } else {
    ctx.text.Clear(CurrentAttribute(ctx));
  }
  ctx.text.CursorRow = 1;
  ctx.text.CursorCol = 1;
}

void ShowCursor(Context& ctx, bool visible) { ctx.text.CursorVisible = visible; }

}  // namespace vtx

namespace vtx {
void AttachRenderer(Context& ctx) {
  // Only a screen that changed since it was last shown is presented again.
  struct Shown {
    bool Graphics = false;
    std::uint64_t Version = ~0ull;
    bool CursorVisible = false;
    int CursorRow = 0, CursorCol = 0;
    bool operator==(const Shown&) const = default;
  };
  ctx.pump.SetRenderer([&ctx, last = Shown{}]() mutable {
    const bool graphics = ctx.graphics.Active();
    const CellScreen& t = ctx.text;
    Shown now{graphics, graphics ? ctx.graphics.Version() : t.Version(), t.CursorVisible, t.CursorRow, t.CursorCol};
    if (now == last) return;
    last = now;
    if (graphics) {
      if (!ctx.platform.display.PresentPicture(ctx.graphics)) ctx.platform.display.Present(ctx.graphics.ToGrid(true));
    } else ctx.platform.display.Present(t.ToGrid(ctx.Utf8));
  });
}
}  // namespace vtx
