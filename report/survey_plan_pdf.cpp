// The pages are laid out twice over the same code: once to count them, so
// each page can say "Page N of M", and once to draw.
#include "report/survey_plan_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report/report_text.h"

namespace vtx {

namespace {

constexpr double kMargin = 50;
constexpr double kPlanInset = 24;  // inside the frame, room for the dots and labels at its edges
constexpr double kDotRadius = 4;
constexpr double kLabelSize = 7;
constexpr const char* kSans = "DejaVu Sans";

struct Rgb {
  double R, G, B;
};
constexpr Rgb kBlack{0, 0, 0}, kGrey{0.4, 0.4, 0.4}, kFrame{0.6, 0.6, 0.6};
// The dots: below the level, at or above it, a status.
constexpr Rgb kBelow{0.0, 0.6, 0.2}, kAbove{0.85, 0.0, 0.0}, kStatus{0.62, 0.62, 0.62};

// Status leaves the switch by its break and meets the return below. With no default label, a
// compiler that warns of unhandled enumerators can still point here when PointStanding grows.
Rgb ColourOf(PointStanding standing) {
  switch (standing) {
    case PointStanding::Below: return kBelow;
    case PointStanding::AtOrAbove: return kAbove;
    case PointStanding::Status: break;
  }
  return kStatus;
}

// "2027-01-02 10:15:07 +01:00".
std::string ShownTime(const SurveyPoint& p) {
  // Counts on fixed places in SurveyTime's text: ten characters of date, a separator at index 10,
  // the seconds ending at index 18 and the offset from index 19 on. The text must be at least 19
  // long, or substr(19) throws.
  std::string t = SurveyTime(p);
  t[10] = ' ';
  return t.substr(0, 19) + " " + t.substr(19);
}

std::string ShownLocation(const std::string& location) {
  return location.empty() ? std::string("(no location)") : DisplayText(location);
}

std::string Counted(std::size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "51.5012330 N 0.1234500 W".
std::string PlaceText(const GpsPosition& p) {
  // The sign becomes the letter and fabs drops it from the figure; exactly 0 counts as N and E. A
  // latitude of -33.5 gives "33.5000000 S".
  return FixedNumber(std::fabs(p.Latitude), 7) + (p.Latitude < 0 ? " S " : " N ") +
         FixedNumber(std::fabs(p.Longitude), 7) + (p.Longitude < 0 ? " W" : " E");
}

// Draws on a cairo context it borrows: DrawSurveyPdf makes and destroys it. Colour and font stay
// set from one call to the next, so they are set before the text they are for; Dot leaves its own
// colour behind, and Footer leaves size 8 and black.
class Pen {
 public:
  Pen(cairo_t* cr, PageSize size) : cr_(cr), size_(size) {}
  void Colour(const Rgb& c) { cairo_set_source_rgb(cr_, c.R, c.G, c.B); }
  void Font(double size, bool bold = false) {
    cairo_select_font_face(cr_, kSans, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
    size_now_ = size;
  }
  double Width(const std::string& text) {
    cairo_text_extents_t e;
    // The advance, not the inked extent, so spaces at the ends count. It holds for the font set at
    // the time, so Font must come before a measurement.
    cairo_text_extents(cr_, text.c_str(), &e);
    return e.x_advance;
  }
  void Text(double x, double y, const std::string& text) {
    cairo_move_to(cr_, x, y);
    cairo_show_text(cr_, text.c_str());
  }
  // Text that must stay inside width: a smaller size where it would not;
  // right-aligned at x + width when asked.
  void Fitted(double x, double y, const std::string& text, double width, bool right = false) {
    // The size is scaled by width / natural: text 300 points long at size 9, in a width of 200, is
    // set at 6. Its length is then taken as width itself, so right-aligned text starts at x. The
    // old size goes back at the end for the calls that follow.
    const double size = size_now_, natural = Width(text);
    if (natural > width) cairo_set_font_size(cr_, size * width / natural);
    const double shown = std::min(natural, width);
    Text(right ? x + width - shown : x, y, text);
    cairo_set_font_size(cr_, size);
  }
  void Line(double x0, double y0, double x1, double y1, double width) {
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    cairo_stroke(cr_);
  }
  void Dot(double x, double y, const Rgb& c) {
    Colour(c);
    // Starts the arc without a current point. Text leaves one at its end, as the legend's words do
    // before the next dot, and cairo would join it to the arc with a line and fill what lies
    // between.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x, y, kDotRadius, 0, 2 * std::numbers::pi);
    cairo_fill(cr_);
  }
  void Footer(int page, int pages) {
    Font(8);
    Colour(kGrey);
    const std::string text = "Page " + std::to_string(page) + " of " + std::to_string(pages);
    Text(size_.Width / 2 - Width(text) / 2, size_.Height - 28, text);
    Colour(kBlack);
  }
  cairo_t* Cairo() { return cr_; }
  PageSize Size() const { return size_; }

 private:
  cairo_t* cr_;
  PageSize size_;
  // The size last given to Font. Fitted changes cairo's size without touching this and then puts
  // it back from here.
  double size_now_ = 9;
};

// A line of the pages after the first: a heading, the head of a table's
// columns (said again at the top of each page its rows run on to), a row
// of cells, or a note.
struct FlowLine {
  enum Kind { Heading, ColumnHead, Row, Note } Type;
  int Table = 0;  // the columns of a head or a row
  std::vector<std::string> Cells;
};

// Left counts from the page's left margin; Right sets the text against the column's right edge.
struct Column {
  double Left, Width;
  bool Right;
};

// The two tables' columns, in points from the left margin.
const std::vector<Column>& ColumnsOf(int table) {
  // The columns stand in the order TableFlow gives its cells, so a cell added there needs a column
  // here: DrawLine leaves out cells beyond the last column. Being static, the tables outlive the
  // reference returned.
  static const std::vector<Column> kLocations = {{0, 200, false}, {205, 50, true}, {260, 45, true},
                                                 {310, 55, true}, {370, 55, true}, {440, 60, false}};
  static const std::vector<Column> kPoints = {{12, 140, false}, {160, 110, false}, {275, 30, false}, {310, 180, false}};
  return table == 0 ? kLocations : kPoints;
}

// Needs Summary and Points both set, and the summary made from those points, since each location
// holds indices into them. The lines carry no place on the page: FlowPages decides where each one
// falls.
std::vector<FlowLine> TableFlow(const SurveyReportContent& c) {
  const SurveySummary& s = *c.Summary;
  const std::vector<SurveyPoint>& points = *c.Points;
  const std::string unit = DisplayText(s.Unit);
  std::vector<FlowLine> flow;
  flow.push_back({FlowLine::Heading,
                  0,
                  {"Locations against the action level of " + ExactNumber(s.ActionLevel) + " " + unit}});
  flow.push_back({FlowLine::Note,
                  0,
                  {"Highest and mean of the readings alone; a status is counted apart. A location exceeds when a "
                   "reading stands at or above the level, or a high-limit status is among its points."}});
  flow.push_back({FlowLine::ColumnHead, 0, {"Location", "Readings", "Statuses", "Highest", "Mean", "Verdict"}});
  for (const SurveyLocation& l : s.Locations)
    flow.push_back({FlowLine::Row,
                    0,
                    {ShownLocation(l.Name), std::to_string(l.Readings), std::to_string(l.Statuses),
                     l.Highest ? FixedNumber(*l.Highest, 3) : "-", l.Mean ? FixedNumber(*l.Mean, 4) : "-",
                     std::string(SurveyVerdictName(l.Verdict))}});
  flow.push_back({FlowLine::Heading, 0, {"Points by location"}});
  for (const SurveyLocation& l : s.Locations) {
    // The location's name and verdict stand in the column head itself, so FlowPages repeats them
    // with the titles when the rows run on to another page.
    flow.push_back({FlowLine::ColumnHead,
                    1,
                    {ShownLocation(l.Name) + ": " + std::string(SurveyVerdictName(l.Verdict)), "Reading (" + unit + ")",
                     "Fix", "Position"}});
    for (const std::size_t i : l.Points) {
      const SurveyPoint& p = points[i];
      flow.push_back({FlowLine::Row,
                      1,
                      {ShownTime(p), SurveyPointText(p), std::string(GpsFixName(p.Position)),
                       p.Position ? PlaceText(*p.Position) : ""}});
    }
  }
  return flow;
}

class SurveyDrawer {
 public:
  SurveyDrawer(const SurveyReportContent& c, Pen& p) : c_(c), p_(p) {}

  // Draws the first page but neither its footer nor its end: DrawSurveyPdf adds the footer and
  // then shows the page.
  PlanPlacement FirstPage() {
    const SurveySummary& s = *c_.Summary;
    const std::vector<SurveyPoint>& points = *c_.Points;
    const PageSize size = p_.Size();
    const double right = size.Width - kMargin, wide = right - kMargin;
    double y = kMargin + 14;
    p_.Font(16, true);
    p_.Text(kMargin, y, "Mercury survey report");
    y += 20;
    p_.Font(9);
    const std::string unit = DisplayText(s.Unit);
    // Reads the first and the last point, so there must be one at least. The span follows the
    // vector's order; nothing is sorted by time.
    const std::pair<std::string, std::string> lines[] = {
        {"File:", DisplayText(c_.SurveyName)},
        {"Unit:", unit},
        {"Action level:", ExactNumber(s.ActionLevel) + " " + unit + "; a location at or above it exceeds"},
        {"Points:", Counted(points.size(), "point") + " at " + Counted(s.Locations.size(), "location") + ", " +
                        ShownTime(points.front()) + " to " + ShownTime(points.back())},
    };
    for (const auto& [name, value] : lines) {
      p_.Text(kMargin, y, name);
      p_.Fitted(kMargin + 70, y, value, wide - 70);
      y += 12;
    }
    p_.Colour(kGrey);
    p_.Text(kMargin, y, "Made by vtx-report " + c_.Version + " from the survey file's points");
    p_.Colour(kBlack);
    y += 22;
    p_.Font(11, true);
    p_.Text(kMargin, y, "Plan of the positions");
    y += 8;

    PlanPlacement plan;
    // A square as wide as the text where the page is tall enough, with at least 110 points kept
    // below for the legend, the notes and the footer. On a page of 612 by 792, y is 162 here, so
    // the frame is the lesser of 512 and 520, a square of 512.
    plan.Frame = {kMargin, y, wide, std::min(wide, size.Height - y - 110)};
    p_.Colour(kFrame);
    cairo_rectangle(p_.Cairo(), plan.Frame.Left, plan.Frame.Top, plan.Frame.Width, plan.Frame.Height);
    cairo_set_line_width(p_.Cairo(), 0.75);
    cairo_stroke(p_.Cairo());
    p_.Colour(kBlack);
    // Null means that no point has a fix. Otherwise it is the first fix in the points' order;
    // DrawPlan projects from it and the note under the frame prints it, so both must use this one.
    const GpsPosition* origin = nullptr;
    for (const SurveyPoint& point : points)
      if (point.Position) {
        origin = &*point.Position;
        break;
      }
    if (origin) {
      DrawPlan(*origin, plan);
    } else {
      p_.Font(9);
      const std::string text = "No point has a GPS fix: there is nothing to place on the plan.";
      p_.Text(plan.Frame.Left + plan.Frame.Width / 2 - p_.Width(text) / 2, plan.Frame.Top + plan.Frame.Height / 2,
              text);
    }

    y = plan.Frame.Top + plan.Frame.Height + 16;
    p_.Font(8);
    double x = kMargin;
    for (const auto& [standing, text] : {std::pair{PointStanding::Below, "below the action level"},
                                         std::pair{PointStanding::AtOrAbove, "at or above it, or a high-limit status"},
                                         std::pair{PointStanding::Status, "an instrument status"}}) {
      // The dot's centre is lifted 3 points off the baseline to sit beside the letters. Dot leaves
      // its colour set, so black has to come back before the words.
      p_.Dot(x + kDotRadius, y - 3, ColourOf(standing));
      p_.Colour(kBlack);
      p_.Text(x + 2 * kDotRadius + 4, y, text);
      x += 2 * kDotRadius + 4 + p_.Width(text) + 18;
    }
    y += 13;
    p_.Colour(kGrey);
    if (origin)
      p_.Fitted(kMargin, y,
                "x east, y north: metres from the first point with a fix (" + PlaceText(*origin) +
                    ") by a local equirectangular projection; no map lies behind the plan.",
                wide);
    y += 11;
    p_.Colour(kBlack);
    // Has to come after DrawPlan, which counts the labels left out. The step down above is taken
    // with or without an origin, so this line keeps its place.
    std::string count = "Points without a GPS fix, not on the plan: " + std::to_string(s.PointsWithoutFix);
    if (plan.LabelsLeftOut > 0)
      count += "; labels left out where they would cover another: " + std::to_string(plan.LabelsLeftOut) +
               " (the table names every point)";
    p_.Fitted(kMargin, y, count, wide);
    return plan;
  }

  // Lays the flow lines out from page 2 on; draws them when draw is set.
  // Returns the number of pages they take.
  int FlowPages(const std::vector<FlowLine>& flow, bool draw, int pages) {
    // Both passes must break at the same lines or the page total would be wrong, so the breaks
    // rest on fixed line heights and the page size, not on draw or on measured text.
    const PageSize size = p_.Size();
    const double bottom = size.Height - kMargin - 10;
    int page = 0;
    double y = bottom + 1;  // no page started yet
    const FlowLine* columnHead = nullptr;
    auto height = [](const FlowLine& l) {
      return l.Type == FlowLine::Heading ? 30.0 : l.Type == FlowLine::ColumnHead ? 16.0 : 10.5;
    };
    // Moves y on in the counting pass too: without that the pass would find no further page
    // breaks.
    auto drawLine = [&](const FlowLine& line) {
      if (draw) DrawLine(line, y);
      y += height(line);
    };
    for (const FlowLine& line : flow) {
      if (line.Type == FlowLine::Heading) columnHead = nullptr;
      // A heading or a column head keeps at least its next lines with it.
      const double needed = height(line) + (line.Type == FlowLine::Row || line.Type == FlowLine::Note ? 0 : 3 * 10.5);
      // A heading asks for 61.5 points (its 30 and three rows of 10.5), a column head for 47.5, a
      // row or a note for its own 10.5. With bottom at 732, a column head at y 690 goes to the
      // next page while a row there still fits.
      if (y + needed > bottom) {
        // At the first line no flow page is open, so there is nothing to end: the caller has
        // already shown page 1. Later breaks end the page before, whose printed number is one more
        // than its count here.
        if (draw && page > 0) {
          p_.Footer(1 + page, pages);
          cairo_show_page(p_.Cairo());
        }
        ++page;
        y = kMargin + 10;
        // Only a row needs its head again; any other line brings its own text. On a page 792 high
        // the repeated head takes y from 60 to 76, and 62 rows then reach 727, short of the bottom
        // at 732.
        if (columnHead && line.Type == FlowLine::Row) drawLine(*columnHead);
      }
      drawLine(line);
      if (line.Type == FlowLine::ColumnHead) columnHead = &line;
    }
    // The loop ends a page when the next one begins, so the last page is ended here. An empty flow
    // opens no page and shows none.
    if (draw && page > 0) {
      p_.Footer(1 + page, pages);
      cairo_show_page(p_.Cairo());
    }
    return page;
  }

 private:
  // Here y is the top of the line, and the baselines below are set within the heights FlowPages
  // steps by: 20 of a heading's 30, 12 of a column head's 16, 8 of a row's or a note's 10.5.
  // Change the two together.
  void DrawLine(const FlowLine& line, double y) {
    const double wide = p_.Size().Width - 2 * kMargin;
    if (line.Type == FlowLine::Heading || line.Type == FlowLine::Note) {
      p_.Font(line.Type == FlowLine::Heading ? 11 : 7.5, line.Type == FlowLine::Heading);
      p_.Colour(line.Type == FlowLine::Heading ? kBlack : kGrey);
      p_.Fitted(kMargin, y + (line.Type == FlowLine::Heading ? 20 : 8), line.Cells.front(), wide);
      p_.Colour(kBlack);
      return;
    }
    const bool head = line.Type == FlowLine::ColumnHead;
    p_.Font(8, head);
    const double base = y + (head ? 12 : 8);
    const std::vector<Column>& columns = ColumnsOf(line.Table);
    for (std::size_t i = 0; i < line.Cells.size() && i < columns.size(); ++i) {
      const Column& col = columns[i];
      // The first cell of a location's head runs from the margin.
      const double left = head && line.Table == 1 && i == 0 ? 0 : col.Left;
      // Widened by what the start moved back, so the cell still ends where its column does: the
      // head runs from 0 to 152, the rows under it from 12 to 152.
      const double width = head && line.Table == 1 && i == 0 ? col.Left + col.Width : col.Width;
      p_.Fitted(kMargin + left, base, line.Cells[i], width, col.Right);
    }
  }

  void DrawPlan(const GpsPosition& origin, PlanPlacement& plan) {
    const std::vector<SurveyPoint>& points = *c_.Points;
    const SurveySummary& s = *c_.Summary;
    // Runs in step with the list below: onPlan[k] is the projection of points[which[k]]. Points
    // without a fix are in neither, so k is not an index into points.
    std::vector<PlanPoint> onPlan;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (points[i].Position) {
        onPlan.push_back(ProjectOnPlan(origin, *points[i].Position));
        which.push_back(i);
      }
    const PlanBox area{plan.Frame.Left + kPlanInset, plan.Frame.Top + kPlanInset, plan.Frame.Width - 2 * kPlanInset,
                       plan.Frame.Height - 2 * kPlanInset};
    plan.Fit = FitPlan(onPlan, area);
    plan.Drawn = true;
    // At most a quarter of the frame's width, turned into metres. In a frame 512 points wide at
    // 0.5 metres a point that is 64 m, so the bar is 50 m and is drawn 100 points long.
    plan.Bar = ChooseScaleBar(plan.Frame.Width / 4 * plan.Fit.MetresPerPoint);

    // The dots: a status first, then those below, those at or above last,
    // so an exceedance is never hidden under another dot.
    std::vector<PlanBox> dots;
    // The square around each dot, 8 points a side, which PlaceLabels tries to keep labels off. All
    // of them are needed before the first label is placed.
    for (const PlanPoint& q : onPlan)
      dots.push_back({plan.Fit.XOf(q) - kDotRadius, plan.Fit.YOf(q) - kDotRadius, 2 * kDotRadius, 2 * kDotRadius});
    for (const PointStanding standing : {PointStanding::Status, PointStanding::Below, PointStanding::AtOrAbove})
      for (std::size_t k = 0; k < onPlan.size(); ++k)
        if (StandingOf(points[which[k]].Value, s.ActionLevel) == standing)
          p_.Dot(plan.Fit.XOf(onPlan[k]), plan.Fit.YOf(onPlan[k]), ColourOf(standing));

    // Each location's name once, at its first point on the plan.
    p_.Colour(kBlack);
    // Set before the widths are measured and still in force when the labels are drawn, so the
    // boxes PlaceLabels works with match the text.
    p_.Font(kLabelSize);
    std::vector<LabelWish> wishes;
    std::vector<std::string> texts;
    for (const SurveyLocation& l : s.Locations) {
      const auto first =
          std::find_if(l.Points.begin(), l.Points.end(), [&](std::size_t i) { return points[i].Position; });
      // A location with no fix at any point has no dot to be named by. It gets no wish and is not
      // counted among the labels left out.
      if (first == l.Points.end()) continue;
      // The search succeeds: the point has a position, so the loop at the top put its index into
      // which.
      const std::size_t k = static_cast<std::size_t>(std::find(which.begin(), which.end(), *first) - which.begin());
      texts.push_back(ShownLocation(l.Name));
      wishes.push_back({plan.Fit.XOf(onPlan[k]), plan.Fit.YOf(onPlan[k]), p_.Width(texts.back()), kLabelSize});
    }
    // labels, wishes and texts share one index. Earlier labels take their places first, so where
    // space is short the locations that come first in the survey keep their names.
    const std::vector<std::optional<PlanBox>> labels = PlaceLabels(wishes, dots, plan.Frame);
    for (std::size_t n = 0; n < labels.size(); ++n) {
      if (!labels[n]) {
        ++plan.LabelsLeftOut;
        continue;
      }
      // The box's bottom is the text's baseline, near enough for 7 points.
      p_.Text(labels[n]->Left, labels[n]->Top + labels[n]->Height - 0.5, texts[n]);
    }
    DrawScaleBar(plan);
    DrawNorthArrow(plan.Frame);
  }

  void DrawScaleBar(const PlanPlacement& plan) {
    // Metres back to page points by the scale the dots were placed with, so the bar measures true
    // against them.
    const double length = plan.Bar.Metres / plan.Fit.MetresPerPoint;
    const double x = plan.Frame.Left + 12, y = plan.Frame.Top + plan.Frame.Height - 12;
    p_.Colour(kBlack);
    p_.Line(x, y, x + length, y, 1.5);
    // The end ticks reach 0.75 below the line, half its width of 1.5, so they finish level with
    // the bar's lower edge.
    p_.Line(x, y - 4, x, y + 0.75, 1);
    p_.Line(x + length, y - 4, x + length, y + 0.75, 1);
    p_.Font(8);
    p_.Text(x + length / 2 - p_.Width(plan.Bar.Text) / 2, y - 5, plan.Bar.Text);
  }

  void DrawNorthArrow(const PlanBox& frame) {
    const double x = frame.Left + frame.Width - 18, tip = frame.Top + 20, tail = frame.Top + 44;
    cairo_t* cr = p_.Cairo();
    p_.Colour(kBlack);
    // The shaft stops 6 points below the tip, inside the head that runs from 0 to 8 below it, so
    // its square end does not blunt the point. Up is north because PlanFit's YOf subtracts the
    // north metres.
    p_.Line(x, tail, x, tip + 6, 1.25);
    cairo_move_to(cr, x, tip);
    cairo_line_to(cr, x - 4, tip + 8);
    cairo_line_to(cr, x + 4, tip + 8);
    cairo_close_path(cr);
    cairo_fill(cr);
    p_.Font(9, true);
    p_.Text(x - p_.Width("N") / 2, tip - 3, "N");
  }

  const SurveyReportContent& c_;
  Pen& p_;
};

// Cairo hands over the document in pieces; closure is the string they are appended to, which must
// outlive the surface's last write.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

SurveyPdfResult DrawSurveyPdf(const SurveyReportContent& content, Paper paper) {
  SurveyPdfResult result;
  const PageSize size = PaperSize(paper);
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Collect, &result.Bytes, size.Width, size.Height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Mercury survey report");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, ("vtx-report " + content.Version).c_str());
  cairo_t* cr = cairo_create(surface);
  Pen pen(cr, size);
  SurveyDrawer drawer(content, pen);

  const std::vector<FlowLine> flow = TableFlow(content);
  // The counting pass draws nothing, so it can run before page 1 is begun; its result gives the
  // footers their total. Cairo writes pages in the order they are shown, so FirstPage comes before
  // the drawing pass.
  result.Pages = 1 + drawer.FlowPages(flow, false, 0);
  result.Plan = drawer.FirstPage();
  pen.Footer(1, result.Pages);
  cairo_show_page(cr);
  drawer.FlowPages(flow, true, result.Pages);

  // Finishing the surface writes out the rest of the document through Collect, so the status is
  // read after that, to take in a failure there, and before the surface is destroyed.
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    result.Problem = cairo_status_to_string(cairo_surface_status(surface));
  cairo_surface_destroy(surface);
  // A failed document gives no bytes, so a part of one cannot be taken for a whole.
  if (!result.Problem.empty()) result.Bytes.clear();
  return result;
}

}  // namespace vtx
