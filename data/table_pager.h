// The paged window of the stored-data table and of the alarm log viewer:
// twelve lines at rows 5-16 of the box, moved by the arrow, page, Home and
// End keys, with the position line in the box's bottom border. Built on the
// list view in pager mode, which scrolls by one line and draws the one new
// line; this adds the position line on top.
#pragma once

#include <string>

#include "platform/platform.h"
#include "ui/list_view.h"

namespace vtx {

struct Context;

inline constexpr ListGeometry kTableWindow{Row(5), Column(5), 12, 74};

class TablePager {
 public:
  // lineName names a line in the position line: "Sample", "Alarm Event".
  TablePager(ListView::LineSource lines, int count, std::string lineName);

  // The first line shown (s), 1..Count.
  int First() const { return view_.Selected(); }
  int Count() const { return view_.Count(); }

  // Brings the window up to date and prints the position line.
  void Draw(Context& ctx);
  // Moves the window for a paging key and returns true; returns false,
  // changing nothing, for every other key, which belongs to the screen.
  bool HandleKey(const Key& key) { return view_.HandleKey(key); }
  // The window was painted over: the next draw paints every line.
  void Invalidate() { view_.Invalidate(); }

 private:
  ListView view_;
  std::string lineName_;
};

}  // namespace vtx
