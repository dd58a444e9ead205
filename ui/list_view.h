// A scrolling list of text lines inside a box: the directory chooser, the
// table of a data set and the alarm log viewer are built on it. The view
// owns the list's position (highlighted entry, first shown entry), moves it
// by key, and draws only what changed since its last draw: a move by one
// line scrolls the window by one line and draws the one line that came in,
// so holding an arrow key costs one line of output per step. Keys typed
// ahead are all handled before one draw. The lines themselves belong to the
// screen that uses the view; it hands them out one at a time by number.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"
#include "ui/colors.h"
#include "util/screen_position.h"

namespace vtx {

struct Context;

enum class ListMode {
  // A highlight moves over the entries and always stands on the middle line
  // of the window; Up and Down wrap, letters search by first character.
  Highlight,
  // No highlight: the keys move the first shown entry, kept within 1..Count.
  Pager,
};

struct ListGeometry {
  Row Top{1};      // screen row of the first line
  Column Left{1};  // screen column where every line starts
  int Lines = 1;   // lines in the window
  int Width = 1;   // columns the window covers; a line past the entries is this many blanks
};

struct ListColors {
  ColorPair Normal = WorkAreaColors;
  ColorPair Highlighted = EditColors;
};

class ListView {
 public:
  // The text of entry n (1..Count), printed from the window's left column.
  using LineSource = std::function<std::string(int entry)>;

  ListView(ListMode mode, ListGeometry geometry, LineSource lines, int count, ListColors colors = {});

  int Count() const { return count_; }
  // The highlighted entry (Highlight mode; in Pager mode the first shown).
  int Selected() const { return selected_; }
  // The entry on the first line of the window; below 1 in Highlight mode
  // when the highlight is near the top of the list.
  int First() const;

  // Moves the highlight (Highlight mode) or the first line (Pager mode) to
  // entry n, kept within 1..Count.
  void MoveTo(int entry);
  // Handles one key that moves the list and returns true; returns false,
  // changing nothing, for a key that belongs to the screen (ENTER, ESC, the
  // screen's own letters).
  bool HandleKey(const Key& key);

  // Brings the window up to date with the position: nothing when nothing
  // moved, a one-line scroll and the new line for a move by one, all lines
  // otherwise. The colours in force are kept.
  void Draw(Context& ctx);
  // The window was painted over (a dialog, a print-out message): the next
  // draw paints every line.
  void Invalidate() { shownValid_ = false; }

 private:
  int Clamp(int entry) const;
  int FirstFor(int selected) const;
  bool SearchFirstLetter(std::uint8_t ch);
  void DrawLine(Context& ctx, int line, int first);
  void DrawAll(Context& ctx, int first);

  ListMode mode_;
  ListGeometry geometry_;
  LineSource lines_;
  int count_;
  ListColors colors_;
  int selected_ = 1;

  // What the window shows since the last draw.
  bool shownValid_ = false;
  int shownFirst_ = 0;
  int shownSelected_ = 0;
};

}  // namespace vtx
