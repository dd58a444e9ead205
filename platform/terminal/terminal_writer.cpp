#include "platform/terminal/terminal_writer.h"

#include <algorithm>
#include <cctype>

#include "util/utf8.h"

namespace vtx {

namespace {

// PC colour number -> the terminal's colour number (the ANSI order).
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The numbers of a plain "ESC [ n;n m" string, "" when it is not one.
std::string SgrNumbers(const std::string& s) {
  if (s.size() < 4 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return {};
  const std::string inner = s.substr(2, s.size() - 3);
  for (char c : inner)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ';') return {};
  return inner;
}

// A glyph that is a control, or no character at all, would move the
// terminal's cursor where the writer does not believe it to be.
void AppendGlyph(std::string& out, char32_t g) {
  if (g < 0x20 || (g >= 0x7F && g <= 0x9F) || (g >= 0xD800 && g <= 0xDFFF) || g > 0x10FFFF) g = U'?';
  AppendUtf8(out, g);
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void KeepShorter(std::string& best, bool& have, std::string candidate) {
  if (!have || candidate.size() < best.size()) {
    best = std::move(candidate);
    have = true;
  }
}

}  // namespace

TerminalWriter::TerminalWriter(const TerminalStrings& strings, ColourMode mode, int screenRows, int screenCols)
    : strings_(strings), mode_(mode), screenRows_(std::max(screenRows, 1)), wider_(screenCols > kScreenCols) {
  if (strings_.Colors == 0 || strings_.Setaf.empty() || strings_.Setab.empty()) {
    if (mode_ != ColourMode::None) mode_ = ColourMode::None;
  }
  // One SGR carries them all only where every string the writer uses is the
  // plain form for every value it uses.
  bool plain = true;
  if (mode_ != ColourMode::None) {
    const int top = mode_ == ColourMode::Sixteen ? 16 : 8;
    for (int c = 0; c < top && plain; ++c)
      plain = !SgrNumbers(Expand(strings_.Setaf, c)).empty() && !SgrNumbers(Expand(strings_.Setab, c)).empty();
  }
  if (mode_ == ColourMode::Eight) plain = plain && !SgrNumbers(strings_.Bold).empty();
  if (mode_ == ColourMode::None) plain = plain && !SgrNumbers(strings_.Rev).empty();
  plain = plain && !SgrNumbers(strings_.Blink).empty();
  plainSgr_ = plain;
  Forget(state_);
}

void TerminalWriter::Forget(State& s) const {
  s = State{};
  s.Bottom = screenRows_ - 1;
}

void TerminalWriter::Invalidate() {
  valid_ = false;
  const int visible = state_.Visible;
  Forget(state_);
  state_.Visible = visible == 1 ? -1 : visible;  // a shell may have shown it
}

void TerminalWriter::SetScreenRows(int screenRows) {
  screenRows_ = std::max(screenRows, 1);
  Invalidate();
}

void TerminalWriter::SetScreenCols(int screenCols) {
  wider_ = screenCols > kScreenCols;
  Invalidate();
}

std::string TerminalWriter::FullRegion(State& s) const {
  if (s.RegionKnown && s.Top == 0 && s.Bottom == screenRows_ - 1) return {};
  if (strings_.Csr.empty()) return {};
  s.RegionKnown = true;
  s.Top = 0;
  s.Bottom = screenRows_ - 1;
  s.Row = s.Col = -1;
  return Expand(strings_.Csr, 0, screenRows_ - 1);
}

std::string TerminalWriter::Enter() {
  Forget(state_);
  std::string out = strings_.Smcup + strings_.Smkx + strings_.Civis;
  // The region a program before this one left set is given back too.
  state_.RegionKnown = false;
  out += FullRegion(state_);
  out += strings_.Sgr0 + strings_.Clear;
  state_.Visible = strings_.Civis.empty() ? -1 : 0;
  state_.PenKnown = true;
  state_.Ink = Pen{};
  state_.Row = state_.Col = 0;
  for (auto& row : state_.Cells)
    for (Look& l : row) l = Look{U' ', Pen{}, true};
  valid_ = true;
  return out;
}

std::string TerminalWriter::Leave() {
  std::string out = FullRegion(state_);
  out += strings_.Sgr0;
  // Without an alternate screen to go back from (the Linux console, a
  // VT100), the program's last screen would stay, and the shell's prompt
  // print over its title line: it is cleared, in plain attributes.
  if (strings_.Rmcup.empty()) out += strings_.Clear;
  out += strings_.Cnorm + strings_.Rmkx + strings_.Rmcup;
  valid_ = false;
  Forget(state_);
  state_.Visible = 1;
  return out;
}

std::string TerminalWriter::Notice(const std::vector<std::string>& lines) {
  std::string out = FullRegion(state_);
  out += strings_.Sgr0 + strings_.Clear;
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < screenRows_; ++i)
    out += Expand(strings_.Cup, static_cast<int>(i), 0) + lines[i];
  Invalidate();
  state_.RegionKnown = true;  // set full above
  return out;
}

TerminalWriter::Pen TerminalWriter::PenFor(const DisplayCell& cell) const {
  Pen p;
  p.Blink = cell.Blink;
  const int fg = cell.Fg & 15, bg = cell.Bg & 15;
  switch (mode_) {
    case ColourMode::Sixteen:
      p.Fg = kTerminalColour[fg & 7] + (fg >= 8 ? 8 : 0);
      p.Bg = kTerminalColour[bg & 7] + (bg >= 8 ? 8 : 0);
      break;
    case ColourMode::Eight:
      p.Fg = kTerminalColour[fg & 7];
      p.Bold = fg >= 8;
      p.Bg = kTerminalColour[bg & 7];
      break;
    case ColourMode::None: p.Rev = bg == 7 || bg == 4; break;
  }
  return p;
}

// A space shows its background only: its foreground and boldness are not
// part of what is seen (in reverse video the foreground is the background).
TerminalWriter::Look TerminalWriter::LookOf(char32_t glyph, const Pen& ink) const {
  Look l{glyph, ink, true};
  if (glyph == U' ' && !ink.Rev) {
    l.Ink.Fg = -1;
    l.Ink.Bold = false;
  }
  return l;
}

void TerminalWriter::SetAttributes(State& s, std::string& out, const Pen& want) const {
  if (s.PenKnown && s.Ink == want) return;
  const Pen have = s.PenKnown ? s.Ink : Pen{};
  // Turning anything off (or a pen not known) starts from plain.
  const bool reset = !s.PenKnown || (have.Bold && !want.Bold) || (have.Blink && !want.Blink) ||
                     (have.Rev && !want.Rev) || (have.Fg >= 0 && want.Fg < 0) || (have.Bg >= 0 && want.Bg < 0);
  const Pen from = reset ? Pen{} : have;
  out += plainSgr_ ? CombinedSgr(from, want, reset) : EntrySgr(from, want, reset);
  s.PenKnown = true;
  s.Ink = want;
}

// One "ESC [ n;n m" with the numbers of every string that changes.
std::string TerminalWriter::CombinedSgr(const Pen& from, const Pen& want, bool reset) const {
  std::string nums = reset ? "0" : "";
  auto add = [&](const std::string& n) {
    if (!nums.empty()) nums += ';';
    nums += n;
  };
  if (want.Bold && !from.Bold) add(SgrNumbers(strings_.Bold));
  if (want.Blink && !from.Blink) add(SgrNumbers(strings_.Blink));
  if (want.Rev && !from.Rev) add(SgrNumbers(strings_.Rev));
  if (want.Fg >= 0 && want.Fg != from.Fg) add(SgrNumbers(Expand(strings_.Setaf, want.Fg)));
  if (want.Bg >= 0 && want.Bg != from.Bg) add(SgrNumbers(Expand(strings_.Setab, want.Bg)));
  if (nums == "0") nums.clear();  // "ESC[m" is the same reset
  return "\033[" + nums + "m";
}

// The entry's own strings, one after the other.
std::string TerminalWriter::EntrySgr(const Pen& from, const Pen& want, bool reset) const {
  std::string out;
  if (reset) out += strings_.Sgr0;
  if (want.Bold && !from.Bold) out += strings_.Bold;
  if (want.Blink && !from.Blink) out += strings_.Blink;
  if (want.Rev && !from.Rev) out += strings_.Rev;
  if (want.Fg >= 0 && want.Fg != from.Fg) out += Expand(strings_.Setaf, want.Fg);
  if (want.Bg >= 0 && want.Bg != from.Bg) out += Expand(strings_.Setab, want.Bg);
  return out;
}

// Writing again the cells of `row` from column a up to b that already show
// what they should, in the attributes in force; none where one of them does
// not.
std::optional<std::string> TerminalWriter::RewriteCells(const State& s, int row, int a, int b,
                                                        const std::array<Look, kScreenCols>* want) const {
  if (want == nullptr || !s.PenKnown) return std::nullopt;
  std::string text;
  for (int c = a; c < b; ++c) {
    const Look& shown = s.Cells[row][c];
    const Look& w = (*want)[c];
    if (!shown.Known || !(shown == w) || !(LookOf(w.Glyph, s.Ink) == w)) return std::nullopt;
    AppendGlyph(text, w.Glyph);
  }
  return text;
}

// Along a row from column `from` to `to`, the cursor's column known; none
// where the entry has no way along the row.
std::optional<std::string> TerminalWriter::Horizontal(const State& s, int row, int from, int to,
                                                      const std::array<Look, kScreenCols>* want) const {
  if (from == to) return std::string();  // already there
  std::string best;
  bool have = false;
  if (!strings_.Hpa.empty()) KeepShorter(best, have, Expand(strings_.Hpa, to));
  if (to > from) {
    const int n = to - from;
    if (!strings_.Cuf.empty()) KeepShorter(best, have, Expand(strings_.Cuf, n));
    if (!strings_.Cuf1.empty() && n <= 8) KeepShorter(best, have, Repeat(strings_.Cuf1, n));
    if (n <= 12)
      if (std::optional<std::string> text = RewriteCells(s, row, from, to, want)) KeepShorter(best, have, *text);
  } else {
    const int n = from - to;
    if (!strings_.Cub.empty()) KeepShorter(best, have, Expand(strings_.Cub, n));
    if (!strings_.Cub1.empty() && n <= 8) KeepShorter(best, have, Repeat(strings_.Cub1, n));
  }
  if (to < from && !strings_.Cr.empty()) {
    if (to == 0) KeepShorter(best, have, strings_.Cr);
    else {
      if (!strings_.Cuf.empty()) KeepShorter(best, have, strings_.Cr + Expand(strings_.Cuf, to));
      if (to <= 12)
        if (std::optional<std::string> text = RewriteCells(s, row, 0, to, want))
          KeepShorter(best, have, strings_.Cr + *text);
    }
  }
  if (!have) return std::nullopt;
  return best;
}

// Up or down a column, the cursor's row known. A relative move never crosses
// a scroll margin: at the margin a line feed or reverse index scrolls.
// None where no relative move will do.
std::optional<std::string> TerminalWriter::Vertical(const State& s, int from, int to) const {
  if (from == to) return std::string();  // already there
  std::string best;
  bool have = false;
  if (!strings_.Vpa.empty()) KeepShorter(best, have, Expand(strings_.Vpa, to));
  const int top = s.RegionKnown ? s.Top : 0, bottom = s.RegionKnown ? s.Bottom : screenRows_ - 1;
  const bool regionKnown = s.RegionKnown;
  if (to > from && regionKnown && !(from <= bottom && to > bottom)) {
    const int n = to - from;
    if (!strings_.Cud.empty()) KeepShorter(best, have, Expand(strings_.Cud, n));
    if (!strings_.Cud1.empty() && n <= 4) KeepShorter(best, have, Repeat(strings_.Cud1, n));
  }
  if (to < from && regionKnown && !(from >= top && to < top)) {
    const int n = from - to;
    if (!strings_.Cuu.empty()) KeepShorter(best, have, Expand(strings_.Cuu, n));
    if (!strings_.Cuu1.empty() && n <= 4) KeepShorter(best, have, Repeat(strings_.Cuu1, n));
  }
  if (!have) return std::nullopt;
  return best;
}

// Where the cursor goes by its address: cup, or home for the top left.
std::string TerminalWriter::AbsoluteMove(int row, int col) const {
  std::string move = Expand(strings_.Cup, row, col);
  if (row == 0 && col == 0 && !strings_.Home.empty() && strings_.Home.size() < move.size()) move = strings_.Home;
  return move;
}

// To the first column from anywhere: a carriage return, then the row (both
// absolute, so right wherever the cursor was); none elsewhere, or where the
// entry lacks either.
std::optional<std::string> TerminalWriter::FirstColumnMove(int row, int col) const {
  if (col != 0 || strings_.Cr.empty() || strings_.Vpa.empty()) return std::nullopt;
  return strings_.Cr + Expand(strings_.Vpa, row);
}

// From where the cursor stands: up or down its column, then along the row;
// none where its place is not known or the entry has no such move.
std::optional<std::string> TerminalWriter::RelativeMove(const State& s, int row, int col,
                                                        const std::array<Look, kScreenCols>* want) const {
  if (s.Row < 0 || s.Col < 0) return std::nullopt;
  const std::optional<std::string> v = Vertical(s, s.Row, row);
  if (!v) return std::nullopt;
  const std::optional<std::string> h = Horizontal(s, row, s.Col, col, want);
  if (!h) return std::nullopt;
  return *v + *h;
}

// The shortest of the moves: by address, to the first column, or relative.
void TerminalWriter::MoveCursor(State& s, std::string& out, int row, int col,
                                const std::array<Look, kScreenCols>* want) const {
  if (s.Row == row && s.Col == col) return;
  std::string best = AbsoluteMove(row, col);
  if (std::optional<std::string> move = FirstColumnMove(row, col); move && move->size() < best.size())
    best = std::move(*move);
  if (std::optional<std::string> move = RelativeMove(s, row, col, want); move && move->size() < best.size())
    best = std::move(*move);
  out += best;
  s.Row = row;
  s.Col = col;
}

void TerminalWriter::SetRegion(State& s, std::string& out, int top, int bottom) const {
  if (s.RegionKnown && s.Top == top && s.Bottom == bottom) return;
  out += Expand(strings_.Csr, top, bottom);
  s.RegionKnown = true;
  s.Top = top;
  s.Bottom = bottom;
  s.Row = s.Col = -1;  // DECSTBM homes the cursor on some terminals
}

void TerminalWriter::HideCursor(State& s, std::string& out) const {
  if (s.Visible == 0 || strings_.Civis.empty()) return;
  out += strings_.Civis;
  s.Visible = 0;
}

void TerminalWriter::ShowCursor(State& s, std::string& out) const {
  if (s.Visible == 1 || strings_.Cnorm.empty()) return;
  out += strings_.Cnorm;
  s.Visible = 1;
}

// Writing the last column moves the cursor to the next line at once (no
// delayed wrap): in the bottom row of a scroll region that scrolls it.
bool TerminalWriter::WrapsAtOnce() const { return strings_.Am && !strings_.Xenl; }

std::array<TerminalWriter::Look, kScreenCols> TerminalWriter::WantedRow(const DisplayGrid& grid, int r) const {
  std::array<Look, kScreenCols> want;
  for (int c = 0; c < kScreenCols; ++c) want[c] = LookOf(grid.Cells[r][c].Glyph, PenFor(grid.Cells[r][c]));
  return want;
}

// Where the row's blank end begins: the blanks an erase to the end of the
// line can draw. Only where erases take the background in force and there is
// colour; on a wider terminal only in the default background, as the erase
// reaches past the screen. The whole row's width where none can.
int TerminalWriter::BlankEndFrom(const std::array<Look, kScreenCols>& want) const {
  int from = kScreenCols;
  if (!strings_.Bce || strings_.El.empty() || mode_ == ColourMode::None) return from;
  const Look& end = want[kScreenCols - 1];
  if (end.Glyph != U' ' || end.Ink.Blink || end.Ink.Rev || (wider_ && end.Ink.Bg >= 0)) return from;
  while (from > 0 && want[from - 1] == end) --from;
  return from;
}

// Erasing the rest of the row from column c is the choice when it is shorter
// than writing the cells up to the row's last change, or when that change is
// in the last column of a terminal that wraps at once.
bool TerminalWriter::ErasingIsShorter(int c, int last) const {
  return static_cast<int>(strings_.El.size()) < last - c + 1 || (WrapsAtOnce() && last == kScreenCols - 1);
}

void TerminalWriter::EraseToEnd(State& s, std::string& out, int r, int c,
                                const std::array<Look, kScreenCols>& want) const {
  MoveCursor(s, out, r, c, &want);
  Pen ink = s.PenKnown ? s.Ink : Pen{};
  ink.Bg = want[c].Ink.Bg;
  ink.Blink = false;
  ink.Rev = false;
  SetAttributes(s, out, ink);
  out += strings_.El;
  for (int k = c; k < kScreenCols; ++k) s.Cells[r][k] = LookOf(U' ', Pen{-1, ink.Bg});
}

// The attributes a cell is written in. A space takes the foreground in force
// (it does not show), or, where the pen changes anyway, that of the next
// glyph to be written.
TerminalWriter::Pen TerminalWriter::InkToWrite(const State& s, const DisplayGrid& grid, int r, int c,
                                               const std::array<Look, kScreenCols>& want, int last) const {
  const DisplayCell& cell = grid.Cells[r][c];
  const Pen ink = PenFor(cell);
  if (cell.Glyph != U' ' || ink.Rev || !s.PenKnown) return ink;
  Pen keep = ink;
  keep.Fg = s.Ink.Fg;
  keep.Bold = s.Ink.Bold;
  if (keep == s.Ink) return keep;
  for (int k = c + 1; k <= last; ++k) {
    if (s.Cells[r][k] == want[k]) break;
    if (grid.Cells[r][k].Glyph != U' ') {
      const Pen next = PenFor(grid.Cells[r][k]);
      if (next.Bg == ink.Bg && next.Blink == ink.Blink && next.Rev == ink.Rev) keep.Fg = next.Fg, keep.Bold = next.Bold;
      break;
    }
  }
  return keep;
}

// One cell written where it stands. The bottom-right cell of the screen or
// of a scroll region, on a terminal that wraps at once, goes with the
// margins off; where the entry cannot turn them off it stays unwritten.
void TerminalWriter::WriteCell(State& s, std::string& out, const DisplayGrid& grid, int rows, int r, int c,
                               const std::array<Look, kScreenCols>& want, int last) const {
  const bool lastColumn = c == kScreenCols - 1;
  const bool margins =
      WrapsAtOnce() && lastColumn && (r == screenRows_ - 1 || r == rows - 1 || (s.RegionKnown && r == s.Bottom));
  if (margins && (strings_.Rmam.empty() || strings_.Smam.empty())) {
    s.Cells[r][c] = Look{};  // cannot be written without scrolling
    return;
  }
  MoveCursor(s, out, r, c, &want);
  SetAttributes(s, out, InkToWrite(s, grid, r, c, want, last));
  if (margins) out += strings_.Rmam;
  AppendGlyph(out, grid.Cells[r][c].Glyph);
  if (margins) out += strings_.Smam;
  s.Cells[r][c] = want[c];
  if (lastColumn && (strings_.Am || margins)) s.Row = s.Col = -1;  // in the margin: not to be trusted
  else s.Col = c + 1;
  if (s.Col == kScreenCols) s.Col = kScreenCols - 1;
}

// The cells of row r that differ from what is shown, written up to the
// row's last change, or up to its blank end and erased from there.
void TerminalWriter::DrawRow(State& s, std::string& out, const DisplayGrid& grid, int rows, int r) const {
  const std::array<Look, kScreenCols> want = WantedRow(grid, r);
  int last = kScreenCols - 1;
  while (last >= 0 && s.Cells[r][last] == want[last]) --last;
  if (last < 0) return;
  const int blankFrom = BlankEndFrom(want);
  for (int c = 0; c <= last; ++c) {
    if (s.Cells[r][c] == want[c]) continue;
    if (c >= blankFrom && ErasingIsShorter(c, last)) {
      EraseToEnd(s, out, r, c, want);
      return;
    }
    WriteCell(s, out, grid, rows, r, c, want, last);
  }
}

// The background the lines a scroll opens are filled with. On a wider
// terminal they reach past column 80: they open in the default background
// (a terminal may fill them with the one in force, entry or not). Where
// erases take the background in force, the one most of their blanks want.
// Elsewhere the pen stays as it is.
void TerminalWriter::SetOpenedBackground(State& s, std::string& out, const DisplayGrid& grid, int first,
                                         int count) const {
  Pen ink = s.PenKnown ? s.Ink : Pen{};
  if (wider_) {
    if (s.PenKnown && s.Ink.Bg < 0) return;
    ink.Bg = -1;
  } else if (strings_.Bce) {
    int counts[256] = {};
    int bg = -1, most = 0;
    for (int r = first; r < first + count; ++r)
      for (int c = 0; c < kScreenCols; ++c) {
        const DisplayCell& cell = grid.Cells[r][c];
        const Pen p = PenFor(cell);
        if (cell.Glyph != U' ' || p.Blink || p.Rev || p.Bg < 0) continue;
        if (++counts[p.Bg] > most) most = counts[p.Bg], bg = p.Bg;
      }
    if (bg < 0 || (s.PenKnown && s.Ink.Bg == bg)) return;
    ink.Bg = bg;
  } else {
    return;
  }
  ink.Blink = ink.Rev = false;
  SetAttributes(s, out, ink);
}

// n lines at once where the entry has a string for it and that is shorter,
// else the one-line string n times.
std::string TerminalWriter::ScrollLines(const std::string& one, const std::string& many, int n) const {
  std::string lines = Repeat(one, n);
  if (n > 1 && !many.empty() && Expand(many, n).size() < lines.size()) lines = Expand(many, n);
  return lines;
}

// Rows that moved, sent as a scroll of the region they move in: the region
// set (and left set), the lines opened given their background, the cursor
// to the margin the lines leave by, then ind (up) or ri (down).
void TerminalWriter::ScrollRows(State& s, std::string& out, const DisplayGrid& grid, const Scroll& scroll) const {
  SetRegion(s, out, scroll.Top, scroll.Bottom);
  const int k = std::abs(scroll.By);
  const int first = scroll.By > 0 ? scroll.Bottom - k + 1 : scroll.Top;  // the first line opened
  SetOpenedBackground(s, out, grid, first, k);
  if (scroll.By > 0) {
    MoveCursor(s, out, scroll.Bottom, s.Col >= 0 ? s.Col : 0, nullptr);
    out += ScrollLines(strings_.Ind, strings_.Indn, k);
    for (int r = scroll.Top; r <= scroll.Bottom - k; ++r) s.Cells[r] = s.Cells[r + k];
  } else {
    MoveCursor(s, out, scroll.Top, s.Col >= 0 ? s.Col : 0, nullptr);
    out += ScrollLines(strings_.Ri, strings_.Rin, k);
    for (int r = scroll.Bottom; r >= scroll.Top + k; --r) s.Cells[r] = s.Cells[r - k];
  }
  // The lines opened: blank in the background in force where erases take
  // it, else not known.
  Pen blank;
  if (s.PenKnown) blank.Bg = s.Ink.Bg;
  for (int r = first; r < first + k; ++r)
    for (Look& l : s.Cells[r]) l = strings_.Bce && s.PenKnown ? LookOf(U' ', blank) : Look{};
}

// The cursor where the grid puts it, and shown.
void TerminalWriter::PlaceCursor(State& s, std::string& out, const DisplayGrid& grid, int rows) const {
  const int row = std::clamp(grid.CursorRow - 1, 0, rows - 1);
  const int col = std::clamp(grid.CursorCol - 1, 0, kScreenCols - 1);
  const std::array<Look, kScreenCols> want = WantedRow(grid, row);
  MoveCursor(s, out, row, col, &want);
  ShowCursor(s, out);
}

std::string TerminalWriter::Render(State& s, const DisplayGrid& grid, int rows, const Scroll* scroll,
                                   int leadRow) const {
  std::string out;
  if (!grid.CursorVisible) HideCursor(s, out);
  // The row the cursor stands on may be drawn first, before the rest and
  // before a scroll it is not part of: the move to it is then the
  // shortest, often none.
  const bool leadFirst =
      leadRow >= 0 && leadRow < rows && (scroll == nullptr || leadRow < scroll->Top || leadRow > scroll->Bottom);
  if (leadFirst) DrawRow(s, out, grid, rows, leadRow);
  if (scroll != nullptr) ScrollRows(s, out, grid, *scroll);
  for (int r = 0; r < rows; ++r)
    if (r != leadRow || !leadFirst) DrawRow(s, out, grid, rows, r);
  if (grid.CursorVisible) PlaceCursor(s, out, grid, rows);
  return out;
}

std::string TerminalWriter::Draw(const DisplayGrid& grid, int rows) {
  rows = std::clamp(rows, 1, kScreenRows);
  std::string lead;
  if (!valid_) {
    // An unknown screen starts clear, in plain attributes.
    lead = FullRegion(state_);
    state_.PenKnown = false;
    SetAttributes(state_, lead, Pen{});
    lead += strings_.Clear;
    state_.Row = state_.Col = 0;
    for (auto& row : state_.Cells)
      for (Look& l : row) l = Look{U' ', Pen{}, true};
    valid_ = true;
  }
  // The plain draw first; a scroll that costs fewer bytes takes its place.
  chosen_ = state_;
  std::string best = Render(chosen_, grid, rows, nullptr, -1);
  // Each way of drawing is also tried from the cursor's row first.
  const int cursorRow = state_.Row;
  const auto tryRender = [&](const Scroll* scroll, int leadRow) {
    trial_ = state_;
    std::string bytes = Render(trial_, grid, rows, scroll, leadRow);
    if (bytes.size() < best.size()) {
      best = std::move(bytes);
      chosen_ = trial_;
    }
  };
  if (cursorRow >= 0) tryRender(nullptr, cursorRow);
  if (!strings_.Csr.empty() && !strings_.Ind.empty() && !strings_.Ri.empty()) {
    // Rows of the new grid that the shown ones are, moved by k lines.
    auto& want = want_;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kScreenCols; ++c) want[r][c] = LookOf(grid.Cells[r][c].Glyph, PenFor(grid.Cells[r][c]));
    for (int by : {1, -1, 2, -2, 3, -3}) {
      int runStart = -1, bestStart = -1, bestLen = 0;
      for (int r = 0; r <= rows; ++r) {
        const int from = r + by;
        const bool match =
            r < rows && from >= 0 && from < rows && state_.Cells[from] == want[r] && state_.Cells[from][0].Known;
        if (match && runStart < 0) runStart = r;
        if (!match && runStart >= 0) {
          bool moves = false;
          for (int k = runStart; k < r; ++k) moves = moves || !(state_.Cells[k] == want[k]);
          if (moves && r - runStart > bestLen) {
            bestLen = r - runStart;
            bestStart = runStart;
          }
          runStart = -1;
        }
      }
      if (bestLen == 0) continue;
      Scroll scroll;
      scroll.By = by;
      if (by > 0) {
        scroll.Top = bestStart;
        scroll.Bottom = bestStart + bestLen - 1 + by;
      } else {
        scroll.Top = bestStart + by;
        scroll.Bottom = bestStart + bestLen - 1;
      }
      tryRender(&scroll, -1);
      if (cursorRow >= 0) tryRender(&scroll, cursorRow);
    }
  }
  state_ = chosen_;
  return lead + best;
}

}  // namespace vtx
