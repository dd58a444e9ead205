// The paged window of the stored-data table: twelve lines at rows 5-16 of
// the "Instrument Data" box, moved by the arrow, page, Home and End keys,
// with the position line in the box's bottom border. Built on the list view
// in pager mode, which scrolls by one line and draws the one new line; this
// adds what a paged display needs on top: every key already typed ahead is
// taken before one draw, and the position line.
#pragma once

#include <functional>

#include "platform/platform.h"
#include "ui/list_view.h"

namespace vtx {

struct Context;

inline constexpr ListGeometry kTableWindow{5, 5, 12, 74};

class TablePager {
 public:
  TablePager(ListView::LineSource lines, int count);

  // The first line shown (s), 1..Count.
  int First() const { return view_.Selected(); }
  int Count() const { return view_.Count(); }

  // Brings the window up to date and prints the position line.
  void Draw(Context& ctx);
  // Waits for one key, then takes it and every key already waiting, one
  // after the other: the moving keys move the window, every other key goes
  // to the screen's own handler. Nothing is drawn meanwhile.
  void TakeKeys(Context& ctx, const std::function<void(const Key&)>& screenKey);
  // The window was painted over: the next draw paints every line.
  void Invalidate() { view_.Invalidate(); }

 private:
  ListView view_;
};

}  // namespace vtx
