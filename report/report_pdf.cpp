// The pages are laid out twice over the same code: once to count them, so
// each page can say "Page N of M", and once to draw.
#include "report/report_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "records/scale.h"
#include "records/summaries.h"

namespace vtx {

namespace {

constexpr double kMargin = 50;
constexpr double kGraphHeight = 230;
// The first page's graph gives up height to a long table of the survey's
// details, down to this.
constexpr double kLeastGraphHeight = 120;
// Below a graph's plot: the ticks, their times and dates and the axis's name.
constexpr double kBelowGraph = 62;
// A shift's graph in the flow: its title, the plot and what stands below it,
// so that two fit on a page of either paper.
constexpr double kShiftGraphSlot = 24 + kGraphHeight + 50;
// A value of the survey's details runs on to at most this many lines.
constexpr int kInfoValueLines = 3;
constexpr double kInfoLine = 9.5;
constexpr double kLabelRoom = 44;  // left of the plot, for the scale's labels
constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kMono = "DejaVu Sans Mono";
constexpr int kHeaderFileLines = 3;

using Rgb = Ink;
constexpr Rgb kBlack{0, 0, 0}, kGrey{0.4, 0.4, 0.4}, kGrid{0.85, 0.85, 0.85};
constexpr Rgb kCurve{0.0, 0.2, 0.8};

// Only spaces are stripped. Text of nothing but spaces returns early, because substr at npos would
// throw.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "2026-06-22 14:37:00" of a second on the time line.
std::string ShownTime(std::int64_t seconds) {
  // The date takes places 0 to 9, so place 10 is the T between date and time.
  std::string iso = IsoTime(seconds);
  iso[10] = ' ';
  return iso;
}

// A larger unit brings the smaller ones with it, even at zero, while seconds show only when there
// are some: 86400 gives "1 d 0 h 0 min", 90061 gives "1 d 1 h 1 min 1 s" and 45 gives "0 min 45
// s".
std::string DurationText(std::int64_t seconds) {
  const std::int64_t minutes = seconds / 60;
  std::string text;
  if (minutes >= 1440) text += std::to_string(minutes / 1440) + " d ";
  if (minutes >= 60) text += std::to_string(minutes / 60 % 24) + " h ";
  text += std::to_string(minutes % 60) + " min";
  if (seconds % 60 != 0) text += " " + std::to_string(seconds % 60) + " s";
  return text;
}

// Rounded to hundredths of a minute before it is written, so 12.3456 shows as 12.35.
std::string MinutesText(double minutes) { return FigureNumber(std::round(minutes * 100) / 100) + " min"; }

// "1 reading", "2 readings".
std::string Counted(int count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

struct FigureRow {
  std::string Name, Value, Definition;
};

std::vector<FigureRow> FigureRows(const ReportContent& c) {
  const ExposureFigures& f = c.Figures;
  const std::string unit = " " + c.Header.Unit;
  auto average = [&](const std::optional<double>& v, const char* none) {
    return v ? FixedNumber(*v, 4) + unit : std::string(none);
  };
  std::vector<FigureRow> rows = {
      {"Readings", Counted(f.Readings, "reading") + ", " + Counted(f.StatusReadings, "status record"),
       "records holding a reading; a status record holds an instrument condition instead"},
      {"Sample interval", f.IntervalSeconds > 0 ? DurationText(f.IntervalSeconds) : "none (fewer than two records)",
       "the median spacing of consecutive records"},
      {"Sampled time", MinutesText(f.SampledMinutes) + "; unsampled " + MinutesText(f.UnsampledMinutes),
       "each reading stands for the time to the next record, at most one interval, the last for one; unsampled: "
       "the rest of the span"},
      {"TWA, sampled time", average(f.TwaSampled, "none (no sampled time)"),
       "\u03A3 reading \u00D7 time \u00F7 sampled time"},
      {"TWA, 8 hours", average(f.Twa8h, "none (no sampled time)"),
       "\u03A3 reading \u00D7 time \u00F7 480 min, unsampled time as zero; over a span above 8 h the highest "
       "8-hour window from a record"},
      {"Highest 15-min average", average(f.Max15MinAverage, "none (no 15-minute window in the span)"),
       "\u03A3 reading \u00D7 time \u00F7 15 min over a window that starts at a record and lies wholly inside the "
       "span"},
      {"Peak",
       f.Peak ? FixedNumber(*f.Peak, 3) + unit + " at " + ShownTime(f.PeakTime) : std::string("none (no reading)"),
       "the highest reading and the time of its first occurrence"},
  };
  if (f.Limit) {
    rows.push_back({"Limit", ExactNumber(*f.Limit) + unit, "the exposure limit the figures are held against"});
    rows.push_back({"Time at or above the limit", MinutesText(f.MinutesAboveLimit.value_or(0)),
                    "the time of readings at or above the limit, by the alarm check's rule; a high-limit status "
                    "counts for its time"});
  }
  if (c.Line->DuplicatesDropped > 0)
    rows.push_back({"Duplicates dropped", std::to_string(c.Line->DuplicatesDropped),
                    "records of the same time and the same reading as another, in the same or another file, "
                    "counted once"});
  if (f.HighLimitReadings > 0)
    rows.push_back({"High-limit records", std::to_string(f.HighLimitReadings),
                    "readings above the top of the range (50): unsampled for the averages, above any limit"});
  return rows;
}

// A part of a line in an ink of its own, bold or not.
struct Piece {
  std::string Text;
  Rgb Colour = kBlack;
  bool Bold = false;
};

// One line of the pages after the first: a heading, a line in the
// fixed-width font (in pieces of their own ink where it has them), or the
// graph of a shift.
struct FlowLine {
  // A column head is a fixed-width line that is said again at the top of
  // each page its lines run on to.
  enum Kind { Heading, ColumnHead, Mono, Note, Graph };
  FlowLine(Kind type, std::string text) : Type(type), Text(std::move(text)) {}
  Kind Type;
  std::string Text;
  std::vector<Piece> Pieces;  // when given, Text is their concatenation
  std::size_t Shift = 0;      // of a graph: its index in the shifts
};

class Pages {
 public:
  Pages(cairo_t* cr, PageSize size) : cr_(cr), size_(size) {}

  void SetColour(const Rgb& c) { cairo_set_source_rgb(cr_, c.R, c.G, c.B); }
  void Font(const char* face, double size, bool bold = false) {
    cairo_select_font_face(cr_, face, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
  }
  double TextWidth(const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    return e.x_advance;
  }
  void Text(double x, double y, const std::string& text) {
    cairo_move_to(cr_, x, y);
    cairo_show_text(cr_, text.c_str());
  }
  // Text that must stay inside width: a smaller size where it would not.
  void FittedText(double x, double y, const std::string& text, double width, double size) {
    cairo_set_font_size(cr_, size);
    const double natural = TextWidth(text);
    if (natural > width) cairo_set_font_size(cr_, size * width / natural);
    Text(x, y, text);
    cairo_set_font_size(cr_, size);
  }
  // The pieces one after the other from x, all smaller where together they
  // would not fit in width.
  void PiecesText(double x, double y, const std::vector<Piece>& pieces, const char* face, double width, double size) {
    std::string whole;
    for (const Piece& piece : pieces) whole += piece.Text;
    Font(face, size);
    const double natural = TextWidth(whole);
    const double fitted = natural > width ? size * width / natural : size;
    cairo_move_to(cr_, x, y);
    for (const Piece& piece : pieces) {
      Font(face, fitted, piece.Bold);
      SetColour(piece.Colour);
      cairo_show_text(cr_, piece.Text.c_str());  // moves the point on past it
    }
    Font(face, size);
    SetColour(kBlack);
  }
  void RightText(double x, double y, const std::string& text) { Text(x - TextWidth(text), y, text); }
  void CentredText(double x, double y, const std::string& text) { Text(x - TextWidth(text) / 2, y, text); }
  // A one-unit line on whole points, so it covers whole pixels at 72 dpi.
  void Line(double x0, double y0, double x1, double y1, double width = 1) {
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    cairo_stroke(cr_);
  }
  void Footer(int page, int pages) {
    Font(kSans, 8);
    SetColour(kGrey);
    CentredText(size_.Width / 2, size_.Height - 28, "Page " + std::to_string(page) + " of " + std::to_string(pages));
    SetColour(kBlack);
  }
  cairo_t* Context() { return cr_; }
  PageSize Size() const { return size_; }

 private:
  cairo_t* cr_;
  PageSize size_;
};

// The words of the text in lines no wider than width; at most maxLines,
// the last then saying how many more there are.
std::vector<std::string> WrapList(Pages& p, const std::vector<std::string>& items, double width, std::size_t maxLines,
                                  bool& cut) {
  // Starting with one empty line keeps back() valid; an empty list therefore returns one empty
  // line, not none.
  std::vector<std::string> lines(1);
  cut = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string item = items[i] + (i + 1 < items.size() ? "," : "");
    const std::string joined = lines.back().empty() ? item : lines.back() + " " + item;
    // Items are never split. One wider than the line stands alone on it, and FittedText shrinks it
    // when it is drawn.
    if (lines.back().empty() || p.TextWidth(joined) <= width) {
      lines.back() = joined;
      continue;
    }
    // Item i has not been placed yet, so it counts among the rest: with 10 items, stopping at i =
    // 7 says "and 3 more". These words are added without measuring, which again leaves the fit to
    // FittedText. cut tells the caller to list the names in full.
    if (lines.size() == maxLines) {
      lines.back() += " and " + std::to_string(items.size() - i) + " more (listed at the end)";
      cut = true;
      break;
    }
    lines.push_back(item);
  }
  return lines;
}

struct TimeTicks {
  std::int64_t Step = 60;
  std::vector<std::int64_t> At;
};

TimeTicks ChooseTicks(std::int64_t from, std::int64_t to) {
  constexpr std::int64_t kSteps[] = {60,    120,   300,   600,    900,    1800,    3600,    7200,   10800,
                                     21600, 43200, 86400, 172800, 604800, 1209600, 2419200, 4838400};
  TimeTicks t;
  for (std::int64_t step : kSteps) {
    t.Step = step;
    if ((to - from) / step <= 10) break;
  }
  // Whole steps of the day the span starts on (whole days for a step of days).
  std::int64_t at = (from + t.Step - 1) / t.Step * t.Step;
  if (t.Step > 86400) at = (from + 86400 - 1) / 86400 * 86400;
  for (; at <= to; at += t.Step) t.At.push_back(at);
  return t;
}

// The curve as a path of at most four points to each column a quarter of
// a point wide: of the records of a piece that fall in a column, the first,
// the lowest, the highest and the last, in their order. That is the picture
// every record would draw, down to a printer's dot, at a path's size that
// does not grow with the records. A piece of one point is drawn as a dot.
class CurvePen {
 public:
  CurvePen(cairo_t* cr, double left) : cr_(cr), left_(left) {}

  void Add(double x, double y) {
    const auto column = static_cast<std::int64_t>(std::floor((x - left_) / kColumn));
    if (held_ && column != column_) Flush();
    if (!held_) {
      held_ = true;
      column_ = column;
      first_ = low_ = high_ = {x, y, 0};
      at_ = 0;
    }
    ++at_;
    const Point p{x, y, at_};
    if (y < low_.Y) low_ = p;  // y grows downwards: the highest reading
    if (y > high_.Y) high_ = p;
    last_ = p;
  }
  // Ends the piece: what follows starts a new one.
  void Break() {
    Flush();
    if (points_ == 1) cairo_rectangle(cr_, lastX_ - 0.5, lastY_ - 0.5, 1, 1);  // stroked: a solid 2-point dot
    points_ = 0;
  }

 private:
  static constexpr double kColumn = 0.25;
  struct Point {
    double X = 0, Y = 0;
    long At = 0;  // its place among the column's records
  };

  void Flush() {
    if (!held_) return;
    held_ = false;
    Point middle[2] = {low_, high_};
    if (middle[1].At < middle[0].At) std::swap(middle[0], middle[1]);
    Emit(first_);
    for (const Point& p : middle) Emit(p);
    Emit(last_);
  }
  void Emit(const Point& p) {
    if (points_ > 0 && p.X == lastX_ && p.Y == lastY_) return;
    if (points_ == 0) cairo_move_to(cr_, p.X, p.Y);
    else cairo_line_to(cr_, p.X, p.Y);
    ++points_;
    lastX_ = p.X;
    lastY_ = p.Y;
  }

  cairo_t* cr_;
  double left_;
  bool held_ = false;
  std::int64_t column_ = 0;
  long at_ = 0;
  Point first_, low_, high_, last_;
  long points_ = 0;  // drawn in the piece so far
  double lastX_ = 0, lastY_ = 0;
};

// A limit as the graphs draw it: its label ("TWA 0.025") and its ink.
struct LimitLine {
  std::string Label;
  double Value = 0;
  Rgb Colour;
};

std::vector<LimitLine> LimitLines(const ReportContent& c) {
  std::vector<LimitLine> lines;
  const SurveyLimits& l = c.Limits;
  if (l.Twa) lines.push_back({"TWA " + ExactNumber(*l.Twa), *l.Twa, kTwaInk});
  if (l.Stel) lines.push_back({"STEL " + ExactNumber(*l.Stel), *l.Stel, kStelInk});
  if (l.Ceiling) lines.push_back({"Ceiling " + ExactNumber(*l.Ceiling), *l.Ceiling, kCeilingInk});
  if (c.Figures.Limit) lines.push_back({"limit " + ExactNumber(*c.Figures.Limit), *c.Figures.Limit, kLimitInk});
  return lines;
}

// The stored graph's rule: the largest reading decides the scale, a status
// counting as 0. Every limit is taken in too, so that its line shows.
ScaleChoice GraphScale(const Timeline& line, const std::vector<LimitLine>& limits) {
  float largest = 0;
  for (const TimedRecord& r : line.Records)
    if (!r.Value.IsStatus()) largest = std::max(largest, static_cast<float>(r.Value.Value()));
  for (const LimitLine& l : limits) largest = std::max(largest, static_cast<float>(l.Value));
  return ChooseScale(largest);
}

// The words of the text in at most maxLines lines no wider than width; the
// last, when the text runs on, cut after a whole word and ended with "…".
std::vector<std::string> WrapWords(Pages& p, const std::string& text, double width, int maxLines) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  std::vector<std::string> lines(1);
  std::size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string joined = lines.back().empty() ? words[i] : lines.back() + " " + words[i];
    if (lines.back().empty() || p.TextWidth(joined) <= width) {
      lines.back() = joined;
      continue;
    }
    if (static_cast<int>(lines.size()) == maxLines) break;
    lines.push_back(words[i]);
  }
  if (i < words.size()) {
    std::string& last = lines.back();
    while (p.TextWidth(last + " \u2026") > width && last.find(' ') != std::string::npos) last.erase(last.rfind(' '));
    last += " \u2026";
  }
  return lines;
}

class ReportDrawer {
 public:
  ReportDrawer(const ReportContent& c, Pages& p)
      : c_(c), p_(p), limits_(LimitLines(c)), scale_(GraphScale(*c.Line, limits_)) {}

  // The first page; returns the flow lines it did not hold. Without
  // graph, the graph's place is left empty (for counting the pages).
  GraphFrame FirstPage(std::vector<FlowLine>& flow, bool graph = true) {
    const PageSize size = p_.Size();
    const double right = size.Width - kMargin;
    double y = kMargin + 14;
    p_.Font(kSans, 16, true);
    p_.Text(kMargin, y, "Mercury exposure report");
    y += 20;
    p_.Font(kSans, 9);
    bool cut = false;
    const std::vector<std::string> fileLines =
        WrapList(p_, Shown(c_.Header.Files), right - kMargin - 40, kHeaderFileLines, cut);
    for (std::size_t i = 0; i < fileLines.size(); ++i, y += 12) {
      if (i == 0) p_.Text(kMargin, y, c_.Header.Files.size() == 1 ? "File:" : "Files:");
      p_.FittedText(kMargin + 40, y, fileLines[i], right - kMargin - 40, 9);
    }
    if (cut) {
      flow.push_back({FlowLine::Heading, "Files"});
      for (const std::string& name : Shown(c_.Header.Files)) flow.push_back({FlowLine::Note, name});
    }
    const Timeline& line = *c_.Line;
    p_.Text(kMargin, y, "Unit:");
    p_.Text(kMargin + 40, y, c_.Header.Unit);
    y += 12;
    p_.Text(kMargin, y, "Span:");
    p_.Text(kMargin + 40, y,
            ShownTime(line.First()) + " to " + ShownTime(line.Last()) + " (" + DurationText(line.End() - line.First()) +
                ", the last reading standing for one interval)");
    y += 12;
    p_.SetColour(kGrey);
    p_.Text(kMargin, y, "Made by vtx-report " + c_.Version + " from the files' stored dates and times");
    p_.SetColour(kBlack);
    y += 16;

    // The survey's details take the room the graph can give up and no more,
    // so the figures stay on this page.
    const std::vector<FigureRow> rows = FigureRows(c_);
    const double figuresHeight = 17 + 24.0 * static_cast<double>(rows.size());
    const double room = size.Height - kMargin - figuresHeight - kBelowGraph - 10;
    double graphHeight = kGraphHeight;
    if (!c_.Info.empty()) {
      y = InfoTable(y, room - kLeastGraphHeight - y);
      graphHeight = std::clamp(room - y, kLeastGraphHeight, kGraphHeight);
    }

    GraphFrame frame{kMargin + kLabelRoom, y + 10, right - kMargin - kLabelRoom, graphHeight};
    if (graph) DrawGraph(frame, line.Interval > 0 ? line.First() : line.First() - 30, std::nullopt);
    y = frame.Top + frame.Height + kBelowGraph;

    p_.Font(kSans, 11, true);
    p_.Text(kMargin, y, "Figures");
    y += 17;
    for (const FigureRow& row : rows) {
      p_.Font(kSans, 9.5, true);
      p_.Text(kMargin, y, row.Name);
      p_.Font(kSans, 9.5);
      p_.FittedText(kMargin + 150, y, row.Value, right - kMargin - 150, 9.5);
      y += 10.5;
      p_.Font(kSans, 7.5);
      p_.SetColour(kGrey);
      p_.FittedText(kMargin + 10, y, row.Definition, right - kMargin - 10, 7.5);
      p_.SetColour(kBlack);
      y += 13.5;
    }
    return frame;
  }

  // Lays the flow lines out from page 2 on; draws them when draw is set,
  // and then says where each shift's graph went. Returns the number of
  // pages they take.
  int FlowPages(const std::vector<FlowLine>& flow, bool draw, int firstPage, int pages,
                std::vector<ShiftGraph>* graphs = nullptr) {
    const PageSize size = p_.Size();
    const double bottom = size.Height - kMargin - 10;
    int page = 0;
    double y = bottom + 1;  // no page started yet
    const FlowLine* columnHead = nullptr;
    auto height = [](const FlowLine& line) {
      return line.Type == FlowLine::Heading ? 30 : line.Type == FlowLine::Graph ? kShiftGraphSlot : 10.5;
    };
    auto drawLine = [&](const FlowLine& line) {
      if (draw) {
        if (line.Type == FlowLine::Heading) {
          p_.Font(kSans, 11, true);
          p_.FittedText(kMargin, y + 20, line.Text, size.Width - 2 * kMargin, 11);
        } else if (line.Type == FlowLine::Graph) {
          const ShiftFigures& shift = c_.Shifts[line.Shift];
          p_.Font(kSans, 10, true);
          p_.FittedText(kMargin, y + 16, line.Text, size.Width - 2 * kMargin, 10);
          const GraphFrame frame{kMargin + kLabelRoom, y + 34, size.Width - 2 * kMargin - kLabelRoom, kGraphHeight};
          DrawGraph(frame, shift.Start, shift.End);
          if (graphs) graphs->push_back({firstPage + page - 1, frame});
        } else if (!line.Pieces.empty()) {
          p_.PiecesText(kMargin, y + 8, line.Pieces, kMono, size.Width - 2 * kMargin, 8);
        } else {
          // A column head stands over its columns only in the rows' font.
          p_.Font(line.Type == FlowLine::Note ? kSans : kMono, 8);
          p_.FittedText(kMargin, y + 8, line.Text, size.Width - 2 * kMargin, 8);
        }
      }
      y += height(line);
    };
    for (const FlowLine& line : flow) {
      if (line.Type == FlowLine::Heading) columnHead = nullptr;
      // A heading keeps at least its next lines with it.
      const double needed = line.Type == FlowLine::Heading ? 30 + 3 * 10.5 : height(line);
      if (y + needed > bottom) {
        if (draw && page > 0) {
          p_.Footer(firstPage + page - 1, pages);
          cairo_show_page(p_.Context());
        }
        ++page;
        y = kMargin + 10;
        if (columnHead && line.Type == FlowLine::Mono) drawLine(*columnHead);
      }
      drawLine(line);
      if (line.Type == FlowLine::ColumnHead) columnHead = &line;
    }
    if (draw && page > 0) {
      p_.Footer(firstPage + page - 1, pages);
      cairo_show_page(p_.Context());
    }
    return page;
  }

 private:
  static std::vector<std::string> Shown(const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    for (const std::string& n : names) shown.push_back(DisplayText(n));
    return shown;
  }

  // The survey's details from y down as a table of key and value, a value
  // wrapped at its words; in no more than height, the rows that do not fit
  // counted in a last line. Returns the y below it.
  double InfoTable(double y, double height) {
    const PageSize size = p_.Size();
    const double right = size.Width - kMargin;
    p_.Font(kSans, 8, true);
    double keyWidth = 0;
    for (const auto& entry : c_.Info) keyWidth = std::max(keyWidth, p_.TextWidth(DisplayText(entry.first)));
    keyWidth = std::min(keyWidth, 150.0);
    const double valueLeft = kMargin + keyWidth + 10, valueWidth = right - valueLeft;
    p_.Font(kSans, 8);
    std::vector<std::vector<std::string>> values;
    for (const auto& entry : c_.Info)
      values.push_back(WrapWords(p_, DisplayText(entry.second), valueWidth, kInfoValueLines));

    const double heading = 13, rowGap = 2;
    double used = heading;
    std::size_t shown = 0;
    for (; shown < values.size(); ++shown) {
      const double row = kInfoLine * static_cast<double>(values[shown].size()) + rowGap;
      // The last row shown leaves room for the line that counts the rest.
      const double rest = shown + 1 < values.size() ? kInfoLine + rowGap : 0;
      if (used + row + rest + 8 > height) break;
      used += row;
    }
    p_.Font(kSans, 9, true);
    p_.Text(kMargin, y + 9, "Survey details");
    y += heading;
    for (std::size_t i = 0; i < shown; ++i) {
      p_.SetColour(kGrid);
      p_.Line(kMargin, std::round(y) + 0.5, right, std::round(y) + 0.5, 0.5);
      p_.SetColour(kBlack);
      p_.Font(kSans, 8, true);
      p_.FittedText(kMargin, y + 8, DisplayText(c_.Info[i].first), keyWidth, 8);
      p_.Font(kSans, 8);
      for (const std::string& text : values[i]) {
        p_.FittedText(valueLeft, y + 8, text, valueWidth, 8);
        y += kInfoLine;
      }
      y += rowGap;
    }
    if (shown < values.size()) {
      p_.Font(kSans, 8);
      p_.SetColour(kGrey);
      const std::size_t more = values.size() - shown;
      p_.Text(kMargin, y + 8,
              "and " + std::to_string(more) + (more == 1 ? " more detail" : " more details") +
                  " not shown here: the JSON (--json) holds them all");
      p_.SetColour(kBlack);
      y += kInfoLine + rowGap;
    }
    p_.SetColour(kGrid);
    p_.Line(kMargin, std::round(y) + 0.5, right, std::round(y) + 0.5, 0.5);
    p_.SetColour(kBlack);
    return y + 8;  // clear of the unit over the graph's scale
  }

  // A graph of the time line from from to the end given (none: the span's
  // end), on the one scale every graph of the report shares.
  void DrawGraph(const GraphFrame& f, std::int64_t from, std::optional<std::int64_t> end) {
    const Timeline& line = *c_.Line;
    const ScaleChoice& scale = scale_;
    const double bottom = f.Top + f.Height;
    // A single record has no interval: a minute about it, so its point
    // stands clear of the axis.
    const std::int64_t to = end ? *end : std::max(line.End(), from + 60);
    auto xOf = [&](std::int64_t t) {
      return f.Left + f.Width * static_cast<double>(t - from) / static_cast<double>(to - from);
    };
    auto yOf = [&](double v) { return bottom - f.Height * v / scale.FullScale; };

    cairo_t* cr = p_.Context();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Grid and the scale's labels: ten divisions, labelled as the stored
    // graph labels them.
    p_.Font(kSans, 7.5);
    for (int k = 0; k <= 10; ++k) {
      const double y = std::round(bottom - f.Height * k / 10.0) + 0.5;
      if (k > 0) {
        p_.SetColour(kGrid);
        p_.Line(f.Left, y, f.Left + f.Width, y, 0.5);
      }
      p_.SetColour(kBlack);
      p_.Line(f.Left - 4, y, f.Left, y);
      p_.RightText(f.Left - 6, y + 2.5, k == 0 ? std::string("0") : Trimmed(scale.LabelText(k)));
    }
    p_.Text(f.Left - kLabelRoom, f.Top - 6, c_.Header.Unit);

    const TimeTicks ticks = ChooseTicks(from, to);
    std::string lastDate;
    for (std::int64_t t : ticks.At) {
      const double x = std::round(xOf(t)) + 0.5;
      p_.SetColour(kGrid);
      p_.Line(x, f.Top, x, bottom, 0.5);
      p_.SetColour(kBlack);
      p_.Line(x, bottom, x, bottom + 4);
      const std::string iso = IsoTime(t);
      const std::string date = iso.substr(5, 5);
      if (ticks.Step < 86400) {
        p_.CentredText(x, bottom + 13, iso.substr(11, 5));
        if (date != lastDate) p_.CentredText(x, bottom + 22, date);
      } else {
        p_.CentredText(x, bottom + 13, date);
      }
      lastDate = date;
    }
    p_.CentredText(f.Left + f.Width / 2, bottom + 33, "time (the data's own, local as stored)");

    // The axes.
    p_.Line(std::round(f.Left) + 0.5, f.Top, std::round(f.Left) + 0.5, bottom + 0.5);
    p_.Line(f.Left, std::round(bottom) + 0.5, f.Left + f.Width, std::round(bottom) + 0.5);

    // The curve: a status record or unsampled time breaks it, as a status
    // leaves a gap in the stored graph. Of a part of the span, only its
    // records and the one that stands into it are taken.
    cairo_save(cr);
    cairo_rectangle(cr, f.Left, f.Top - 1, f.Width + 1, f.Height + 2);
    cairo_clip(cr);
    p_.SetColour(kCurve);
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    CurvePen pen(cr, f.Left);
    const auto first = std::lower_bound(line.Records.begin(), line.Records.end(), from - line.Interval,
                                        [](const TimedRecord& r, std::int64_t t) { return r.Time < t; });
    for (std::size_t i = static_cast<std::size_t>(first - line.Records.begin()); i < line.Records.size(); ++i) {
      const TimedRecord& r = line.Records[i];
      if (r.Time > to) break;
      if (r.Value.IsStatus()) {
        pen.Break();
        continue;
      }
      if (i > 0 && r.Time - line.Records[i - 1].Time > line.Interval) pen.Break();
      pen.Add(xOf(r.Time), yOf(r.Value.Value()));
    }
    pen.Break();
    cairo_stroke(cr);
    cairo_restore(cr);

    DrawLimitLines(f);
    p_.SetColour(kBlack);
  }

  // Each limit as a line across the plot in its ink, labelled at its right
  // end over a white ground: above its line, or below it where that would
  // cover another limit's line or leave the plot; a label that would cover
  // another moves left of it. The scale takes the limits in, so only a limit
  // above the largest scale has no line: a note above the plot says so.
  void DrawLimitLines(const GraphFrame& f) {
    cairo_t* cr = p_.Context();
    const double bottom = f.Top + f.Height;
    std::vector<std::pair<const LimitLine*, double>> drawn;  // and its y
    std::string above;
    for (const LimitLine& l : limits_) {
      // The scale's top is a single-precision figure (0.1 as 0.099999994):
      // a limit at the top of its row is on the plot.
      if (l.Value > scale_.FullScale * (1 + 1e-6)) {
        above += (above.empty() ? "" : ", ") + l.Label;
        continue;
      }
      const double y = std::round(bottom - f.Height * l.Value / scale_.FullScale) + 0.5;
      p_.SetColour(l.Colour);
      p_.Line(f.Left, y, f.Left + f.Width, y, 1);
      drawn.push_back({&l, y});
    }
    struct Box {
      double X0, X1, Y0, Y1;
    };
    std::vector<Box> placed;
    p_.Font(kSans, 7.5);
    for (const auto& [l, y] : drawn) {
      const double width = p_.TextWidth(l->Label);
      auto coversALine = [&](double y0) {
        for (const auto& [other, otherY] : drawn)
          if (other != l && otherY > y0 - 0.5 && otherY < y0 + 9.5) return true;
        return false;
      };
      double y0 = y - 11;
      if (y0 < f.Top || (coversALine(y0) && y + 11 <= bottom && !coversALine(y + 2))) y0 = y + 2;
      const double y1 = y0 + 9;
      double x1 = f.Left + f.Width - 1;
      for (bool moved = true; moved;) {
        moved = false;
        for (const Box& b : placed)
          if (b.Y0 < y1 && y0 < b.Y1 && b.X0 < x1 && x1 - width - 3 < b.X1) {
            x1 = b.X0 - 4;
            moved = true;
          }
      }
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_rectangle(cr, x1 - width - 3, y0, width + 3, 9);
      cairo_fill(cr);
      p_.SetColour(l->Colour);
      p_.RightText(x1 - 1, y1 - 1.5, l->Label);
      placed.push_back({x1 - width - 3, x1, y0, y1});
    }
    if (!above.empty()) {
      p_.SetColour(kBlack);
      p_.RightText(f.Left + f.Width, f.Top - 6, above + ": above the graph's top, " + ExactNumber(scale_.FullScale));
    }
  }

  const ReportContent& c_;
  Pages& p_;
  std::vector<LimitLine> limits_;
  ScaleChoice scale_;
};

std::string Judged(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass: return "PASS";
    case Verdict::Fail: return "FAIL";
    case Verdict::NotApplicable: break;
  }
  return "n/a";
}

Rgb VerdictInk(Verdict verdict) {
  switch (verdict) {
    case Verdict::Pass: return kPassInk;
    case Verdict::Fail: return kFailInk;
    case Verdict::NotApplicable: break;
  }
  return kNotApplicableInk;
}

std::string LimitsLine(const SurveyLimits& l) {
  auto limit = [](const char* name, const std::optional<double>& v) {
    return std::string(name) + " " + (v ? ExactNumber(*v) : std::string("not given"));
  };
  std::string text = limit("TWA", l.Twa) + ", " + limit("STEL", l.Stel) + ", " + limit("ceiling", l.Ceiling) +
                     "; shifts " + ShiftText(l.ShiftInForce());
  if (l.Named) text += std::string("; limits of ") + LimitsOf(*l.Named).Source;
  return text;
}

void ShiftFlow(const ReportContent& c, std::vector<FlowLine>& flow) {
  flow.push_back({FlowLine::Heading, "Shifts"});
  flow.push_back({FlowLine::Note, LimitsLine(c.Limits)});
  flow.push_back({FlowLine::Note,
                  "TWA: the shift's exposure over its hours; STEL: 15-minute averages at or above the limit; "
                  "excursion: over 30 min at 3 x or a reading at 5 x the TWA limit."});
  constexpr const char* kRow = "%-19s %-19s %7s %7s %4s %7s %4s %4s %7s %9s";
  char head[200];
  std::snprintf(head, sizeof head, kRow, "Start", "End", "TWA", "Max 15", "STEL", "Ceiling", "TWA", "STEL", "Ceiling",
                "Excursion");
  flow.push_back({FlowLine::ColumnHead, head});
  auto number = [](const std::optional<double>& v, int decimals) {
    return v ? FixedNumber(*v, decimals) : std::string("-");
  };
  // The verdicts in the columns of the head, each word in its ink (and a
  // failure in bold, for a print in black and white).
  constexpr int kVerdictWidths[] = {4, 4, 7, 9};
  for (const ShiftFigures& s : c.Shifts) {
    char figures[200];
    std::snprintf(figures, sizeof figures, "%-19s %-19s %7s %7s %4s %7s", ShownTime(s.Start).c_str(),
                  ShownTime(s.End).c_str(), FixedNumber(s.TwaShift, 4).c_str(), number(s.Max15MinAverage, 4).c_str(),
                  s.StelExcursions ? std::to_string(*s.StelExcursions).c_str() : "-",
                  number(s.MinutesAtOrAboveCeiling, 1).c_str());
    FlowLine row{FlowLine::Mono, figures};
    row.Pieces.push_back({figures});
    const Verdict verdicts[] = {s.TwaVerdict, s.StelVerdict, s.CeilingVerdict, s.ExcursionVerdict};
    for (int k = 0; k < 4; ++k) {
      const std::string word = Judged(verdicts[k]);
      const std::string pad(static_cast<std::size_t>(kVerdictWidths[k]) - word.size() + 1, ' ');
      row.Pieces.push_back({pad});
      row.Pieces.push_back({word, VerdictInk(verdicts[k]), verdicts[k] == Verdict::Fail});
      row.Text += pad + word;
    }
    flow.push_back(row);
  }
  if (c.Shifts.size() > kMostShiftGraphs) {
    flow.push_back({FlowLine::Note, "A graph of each shift is drawn for up to " + std::to_string(kMostShiftGraphs) +
                                        " shifts: these " + std::to_string(c.Shifts.size()) +
                                        " are in the graph of the whole span on page 1."});
  } else if (c.Shifts.size() > 1) {
    for (std::size_t i = 0; i < c.Shifts.size(); ++i) {
      FlowLine graph{FlowLine::Graph, "Shift " + std::to_string(i + 1) + " of " + std::to_string(c.Shifts.size()) +
                                          ": " + ShownTime(c.Shifts[i].Start) + " to " + ShownTime(c.Shifts[i].End)};
      graph.Shift = i;
      flow.push_back(graph);
    }
  }
}

std::vector<FlowLine> TablesFlow(const ReportContent& c) {
  std::vector<FlowLine> flow;
  if (!c.Shifts.empty()) ShiftFlow(c, flow);
  flow.push_back({FlowLine::Heading, "Summary table, every " + std::to_string(c.SummaryInterval) + " min"});
  flow.push_back({FlowLine::Note,
                  "Each line closes a summary interval by the stored table's rules; the last line "
                  "ends the span."});
  flow.push_back({FlowLine::ColumnHead, TableHeaderLine(c.Model)});
  for (const std::string& row : c.SummaryRows) flow.push_back({FlowLine::Mono, row});
  flow.push_back({FlowLine::Heading, "Alarm events in the span (ALARM.LOG)"});
  if (!c.AlarmNote.empty()) flow.push_back({FlowLine::Note, c.AlarmNote});
  for (const AlarmEvent& e : c.Alarms) flow.push_back({FlowLine::Mono, DisplayText(e.Line)});
  flow.push_back({FlowLine::Heading, "Signatures"});
  for (const char* who : {"Sampled by", "Reviewed by"})
    flow.push_back({FlowLine::Mono, std::string(who) + (who[0] == 'S' ? ":  " : ": ") +
                                        "Name ______________________________  Date ____________"});
  return flow;
}

// Cairo hands the document over in pieces, so each is appended. The length is passed on because
// PDF data can hold zero bytes.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PageSize PaperSize(Paper paper) { return paper == Paper::Letter ? PageSize{612, 792} : PageSize{595.276, 841.89}; }

ReportPdfResult DrawReportPdf(const ReportContent& content, Paper paper) {
  ReportPdfResult result;
  const PageSize size = PaperSize(paper);
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Collect, &result.Bytes, size.Width, size.Height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Mercury exposure report");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, ("vtx-report " + content.Version).c_str());
  cairo_t* cr = cairo_create(surface);
  Pages pages(cr, size);
  ReportDrawer drawer(content, pages);

  // Counted on a scratch page first: the first page's overflow joins the flow.
  std::vector<FlowLine> flow = TablesFlow(content);
  std::vector<FlowLine> overflow;
  cairo_push_group(cr);
  drawer.FirstPage(overflow, false);
  cairo_pattern_destroy(cairo_pop_group(cr));
  flow.insert(flow.end(), overflow.begin(), overflow.end());
  result.Pages = 1 + drawer.FlowPages(flow, false, 2, 0);

  overflow.clear();
  result.Graph = drawer.FirstPage(overflow);
  pages.Footer(1, result.Pages);
  cairo_show_page(cr);
  drawer.FlowPages(flow, true, 2, result.Pages, &result.ShiftGraphs);

  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    result.Problem = cairo_status_to_string(cairo_surface_status(surface));
  cairo_surface_destroy(surface);
  if (!result.Problem.empty()) result.Bytes.clear();
  return result;
}

}  // namespace vtx
