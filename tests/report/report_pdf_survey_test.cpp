// The survey's parts of the PDF read back with poppler: each limit a line
// of its own ink at the height its value belongs on the plot (and none
// where no limit is set), the verdicts of the shift table in their inks, a
// graph per shift with its limits, and the survey's details as a table in
// the first page's header alone.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <regex>

#include "report/report_pdf.h"
#include "report/summary_rows.h"
#include "tests/report/pdf_reader.h"
#include "tests/report/report_fixtures.h"
#include "tests/support/temp_directory.h"

namespace vtx {
namespace {

using test::EveryMinute;
using test::PagePixels;
using test::TempDirectory;

// 14:00 to 16:00: .03, 15 minutes of .08 from 14:30, .04.
std::vector<DataRecord> TwoHours() {
  std::vector<double> values(30, 0.03);
  values.insert(values.end(), 15, 0.08);
  values.insert(values.end(), 75, 0.04);
  return EveryMinute({2026, 6, 22, 14, 0, 0}, values);
}

std::vector<double> Repeat(std::initializer_list<std::pair<int, double>> runs) {
  std::vector<double> values;
  for (const auto& [count, value] : runs) values.insert(values.end(), static_cast<std::size_t>(count), value);
  return values;
}

// Three shifts of 08:00+8: .03 all day; .01 with .08 from 10:00 to 10:19;
// .01 with .13 at 12:00 and 12:01.
std::vector<DataRecord> ThreeShifts() {
  std::vector<DataRecord> all;
  for (const auto& day : {EveryMinute({2026, 6, 22, 8, 0, 0}, Repeat({{480, 0.03}})),
                          EveryMinute({2026, 6, 23, 8, 0, 0}, Repeat({{120, 0.01}, {20, 0.08}, {340, 0.01}})),
                          EveryMinute({2026, 6, 24, 8, 0, 0}, Repeat({{240, 0.01}, {2, 0.13}, {238, 0.01}}))})
    all.insert(all.end(), day.begin(), day.end());
  return all;
}

SurveyLimits AllThree(const char* shift = nullptr) {
  SurveyLimits l;
  l.Twa = 0.025;
  l.Stel = 0.075;
  l.Ceiling = 0.1;
  if (shift) l.Shift = ParseShift(shift);
  return l;
}

struct NamedInk {
  const char* Name;
  Ink Colour;
};
constexpr NamedInk kLimitInks[] = {{"TWA", kTwaInk},
                                   {"STEL", kStelInk},
                                   {"ceiling", kCeilingInk},
                                   {"limit", kLimitInk}};

bool HasInk(const PagePixels& p, int x, int y, const Ink& ink, int tolerance = 30) {
  return p.Near(x, y, ink.R, ink.G, ink.B, tolerance);
}

class ReportPdfSurvey : public ::testing::Test {
 protected:
  ReportPdfResult Make(const std::vector<DataRecord>& records, const SurveyLimits& limits, std::optional<double> limit,
                       const std::string& name, std::function<void(ReportContent&)> more = {},
                       Paper paper = Paper::A4) {
    std::vector<DataSet> sets;
    sets.push_back(test::SetOf(records));
    line_ = MakeTimeline(sets);
    ReportContent c;
    c.Header = {{"RUN.001"}, "mg/m3"};
    c.Version = "9.8.7";
    c.Line = &line_;
    c.Figures = ComputeFigures(line_, limit);
    c.SummaryRows = SummaryRows(line_, 15);
    c.AlarmNote = "There is no ALARM.LOG in this folder.";
    c.Limits = limits;
    c.Shifts = ComputeShifts(line_, limits);
    if (more) more(c);
    ReportPdfResult r = DrawReportPdf(c, paper);
    std::ofstream(dir_.PathOf(name), std::ios::binary) << r.Bytes;
    return r;
  }
  std::string Path(const std::string& name) const { return dir_.PathOf(name); }

  TempDirectory dir_{TempDirectory::Enter::No};
  Timeline line_;
};

// The pixel row of a value on a plot of the given full scale.
int RowOf(const GraphFrame& f, double value, double fullScale) {
  return static_cast<int>(std::round(f.Top + f.Height * (1 - value / fullScale)));
}

// The rows of the plot (left of the labels at its right end) that hold
// the ink across at least nine tenths of its width.
std::vector<int> RowsOfInk(const PagePixels& p, const GraphFrame& f, const Ink& ink) {
  std::vector<int> rows;
  const int left = static_cast<int>(f.Left) + 2, right = static_cast<int>(f.Left + f.Width) - 2;
  for (int y = static_cast<int>(f.Top) - 2; y <= static_cast<int>(f.Top + f.Height) + 2; ++y) {
    int hits = 0;
    for (int x = left; x <= right; ++x) hits += HasInk(p, x, y, ink) ? 1 : 0;
    if (hits > 0.9 * (right - left + 1)) rows.push_back(y);
  }
  return rows;
}

// Pixels of the ink anywhere in the plot left of its last 100 points (where
// the labels stand) and more than a point from row; with no row, anywhere.
int StrayInk(const PagePixels& p, const GraphFrame& f, const Ink& ink, std::optional<int> row) {
  int stray = 0;
  for (int y = static_cast<int>(f.Top) - 2; y <= static_cast<int>(f.Top + f.Height) + 2; ++y) {
    if (row && std::abs(y - *row) <= 1) continue;
    for (int x = static_cast<int>(f.Left); x <= static_cast<int>(f.Left + f.Width) - (row ? 100 : 0); ++x)
      stray += HasInk(p, x, y, ink) ? 1 : 0;
  }
  return stray;
}

// The readings reach .08 and the ceiling .1: the scale of 0.1, on which
// each limit's line stands at its value, in its own ink, and nowhere else.
TEST_F(ReportPdfSurvey, EachLimitIsALineOfItsOwnInkAtItsValue) {
  const ReportPdfResult r = Make(TwoHours(), AllThree(), 0.05, "limits.pdf");
  ASSERT_EQ(r.Problem, "");
  const PagePixels page = test::PdfPage(Path("limits.pdf"), 1, Path("limits"));
  ASSERT_GT(page.Width, 0);
  const double values[] = {0.025, 0.075, 0.1, 0.05};
  for (std::size_t i = 0; i < 4; ++i) {
    const int row = RowOf(r.Graph, values[i], 0.1);
    const std::vector<int> rows = RowsOfInk(page, r.Graph, kLimitInks[i].Colour);
    ASSERT_EQ(rows.size(), 1u) << kLimitInks[i].Name;
    EXPECT_LE(std::abs(rows[0] - row), 1) << kLimitInks[i].Name << " at row " << rows[0] << ", not " << row;
    EXPECT_EQ(StrayInk(page, r.Graph, kLimitInks[i].Colour, rows[0]), 0) << kLimitInks[i].Name;
  }
  const std::string text = test::PdfText(Path("limits.pdf"), 1, 1);
  for (const char* label : {"TWA 0.025", "STEL 0.075", "Ceiling 0.1", "limit 0.05"})
    EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
  EXPECT_TRUE(r.ShiftGraphs.empty()) << "one calendar day is one shift: its graph is the whole span's";
}

// Limits 0.005 apart on the scale of 0.2 stand 6 points apart: no label
// covers the other's line, and each is whole across the plot.
TEST_F(ReportPdfSurvey, TheLabelsOfCloseLimitsCoverNoLine) {
  SurveyLimits l;
  l.Twa = 0.025;
  l.Ceiling = 0.2;
  const ReportPdfResult r = Make(TwoHours(), l, 0.03, "close.pdf");
  const PagePixels page = test::PdfPage(Path("close.pdf"), 1, Path("close"));
  const GraphFrame& f = r.Graph;
  for (const auto& [ink, value] : {std::pair{kTwaInk, 0.025}, std::pair{kLimitInk, 0.03}}) {
    const int row = RowOf(f, value, 0.2);
    int whole = 0;
    for (int x = static_cast<int>(f.Left) + 2; x <= static_cast<int>(f.Left + f.Width) - 2; ++x)
      whole += HasInk(page, x, row - 1, ink) || HasInk(page, x, row, ink) || HasInk(page, x, row + 1, ink) ? 1 : 0;
    EXPECT_EQ(whole, static_cast<int>(f.Left + f.Width) - static_cast<int>(f.Left) - 3) << "the line of " << value;
  }
  const std::string text = test::PdfText(Path("close.pdf"), 1, 1);
  EXPECT_NE(text.find("TWA 0.025"), std::string::npos);
  EXPECT_NE(text.find("limit 0.03"), std::string::npos);
}

// Only the limits set are drawn: the TWA limit alone, or none at all.
TEST_F(ReportPdfSurvey, NoLineWhereNoLimitIsSet) {
  SurveyLimits twaOnly;
  twaOnly.Twa = 0.025;
  for (const auto& [name, limits] : {std::pair{"twa", twaOnly}, std::pair{"none", SurveyLimits{}}}) {
    const ReportPdfResult r = Make(TwoHours(), limits, std::nullopt, std::string(name) + ".pdf");
    const PagePixels page = test::PdfPage(Path(std::string(name) + ".pdf"), 1, Path(name));
    ASSERT_GT(page.Width, 0) << name;
    for (const NamedInk& ink : kLimitInks) {
      if (limits.Twa && std::string(ink.Name) == "TWA") {
        EXPECT_EQ(RowsOfInk(page, r.Graph, ink.Colour).size(), 1u) << name;
        continue;
      }
      EXPECT_EQ(StrayInk(page, r.Graph, ink.Colour, std::nullopt), 0) << name << ": " << ink.Name;
    }
  }
}

// A ceiling of .15 over readings of at most .08 widens the scale to 0.2 so
// its line shows; the curve is drawn on that scale too. A limit above the
// largest scale (50) is said above the plot.
TEST_F(ReportPdfSurvey, ALimitAboveTheReadingsWidensTheScale) {
  SurveyLimits l;
  l.Ceiling = 0.15;
  const ReportPdfResult r = Make(TwoHours(), l, std::nullopt, "wide.pdf");
  const PagePixels page = test::PdfPage(Path("wide.pdf"), 1, Path("wide"));
  const std::vector<int> rows = RowsOfInk(page, r.Graph, kCeilingInk);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_LE(std::abs(rows[0] - RowOf(r.Graph, 0.15, 0.2)), 1);
  const double x37 = r.Graph.Left + r.Graph.Width * 37 / 120;  // 14:37, at .08
  bool blue = false;
  for (int dy = -2; dy <= 2; ++dy) blue = blue || page.Blue(static_cast<int>(x37), RowOf(r.Graph, 0.08, 0.2) + dy);
  EXPECT_TRUE(blue) << "the curve on the widened scale";

  l.Ceiling = 60;
  Make(TwoHours(), l, std::nullopt, "over.pdf");
  EXPECT_NE(test::PdfText(Path("over.pdf"), 1, 1).find("Ceiling 60: above the graph's top, 50"), std::string::npos);
}

// The darkest pixel of a word's box at 144 dpi, and whether any of its
// pixels is of the ink.
struct WordInk {
  bool Has = false;
  PagePixels::Colour Darkest;
};
WordInk InkOfWord(const PagePixels& p, const test::PdfWord& w, const Ink& ink) {
  WordInk found;
  int darkest = 3 * 255 + 1;
  for (int y = static_cast<int>(w.YMin * 2); y <= static_cast<int>(w.YMax * 2); ++y)
    for (int x = static_cast<int>(w.XMin * 2); x <= static_cast<int>(w.XMax * 2); ++x) {
      found.Has = found.Has || HasInk(p, x, y, ink, 40);
      const PagePixels::Colour c = p.At(x, y);
      if (c.R + c.G + c.B < darkest) {
        darkest = c.R + c.G + c.B;
        found.Darkest = c;
      }
    }
  return found;
}

// 14:30+2 against TWA .025 and STEL .075: FAIL FAIL n/a PASS, each word in
// its ink and no other.
TEST_F(ReportPdfSurvey, TheVerdictsAreInTheirInksAsWellAsInWords) {
  SurveyLimits l;
  l.Twa = 0.025;
  l.Stel = 0.075;
  l.Shift = ParseShift("14:30+2");
  Make(TwoHours(), l, std::nullopt, "verdicts.pdf");
  EXPECT_TRUE(std::regex_search(test::PdfText(Path("verdicts.pdf"), 2, 2),
                                std::regex(R"(16:30:00 +0\.0350 +0\.0800 +1 +- +FAIL +FAIL +n/a +PASS)")));
  const PagePixels page = test::PdfPage(Path("verdicts.pdf"), 2, Path("verdicts"), 144);
  ASSERT_GT(page.Width, 0);
  int words = 0;
  for (const test::PdfWord& w : test::PdfWords(Path("verdicts.pdf"), 2)) {
    if (w.Text == "FAIL" || w.Text == "PASS") {
      ++words;
      const bool fail = w.Text == "FAIL";
      EXPECT_TRUE(InkOfWord(page, w, fail ? kFailInk : kPassInk).Has) << w.Text << " at " << w.XMin;
      EXPECT_FALSE(InkOfWord(page, w, fail ? kPassInk : kFailInk).Has) << w.Text << " at " << w.XMin;
    } else if (w.Text == "n/a") {
      ++words;
      const PagePixels::Colour c = InkOfWord(page, w, kNotApplicableInk).Darkest;
      EXPECT_TRUE(std::abs(c.R - c.G) < 15 && std::abs(c.G - c.B) < 15 && c.R > 100 && c.R < 180)
          << "n/a in grey, not " << c.R << "," << c.G << "," << c.B;
    }
  }
  EXPECT_EQ(words, 4);
}

// Three shifts: after the whole span's graph, a graph of each on the
// report's one scale (the .13 takes 0.2), two to a page, titled with its
// start and end, its limits at their values and its own readings on it.
TEST_F(ReportPdfSurvey, AGraphPerShiftWithItsLimitsTwoToAPage) {
  const ReportPdfResult r = Make(ThreeShifts(), AllThree("08:00+8"), std::nullopt, "shifts.pdf");
  ASSERT_EQ(r.Problem, "");
  ASSERT_EQ(r.ShiftGraphs.size(), 3u);
  const char* titles[] = {"Shift 1 of 3: 2026-06-22 08:00:00 to 2026-06-22 16:00:00",
                          "Shift 2 of 3: 2026-06-23 08:00:00 to 2026-06-23 16:00:00",
                          "Shift 3 of 3: 2026-06-24 08:00:00 to 2026-06-24 16:00:00"};
  // Of each shift, the minute after 08:00 and the reading there, and a
  // minute with something else.
  struct Point {
    double Minute, Value, Elsewhere;
  };
  const Point seen[] = {{240, 0.03, 0.01}, {130, 0.08, 0.01}, {240, 0.13, 0.03}};
  const Point elsewhere[] = {{240, 0.08, 0}, {300, 0.08, 0}, {300, 0.13, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    const ShiftGraph& g = r.ShiftGraphs[i];
    ASSERT_GT(g.Page, 1);
    if (i > 0) {
      EXPECT_GE(g.Page, r.ShiftGraphs[i - 1].Page);
    }
    if (i > 1) {
      EXPECT_GT(g.Page, r.ShiftGraphs[i - 2].Page) << "at most two to a page";
    }
    EXPECT_NE(test::PdfText(Path("shifts.pdf"), g.Page, g.Page).find(titles[i]), std::string::npos) << titles[i];
    const PagePixels page = test::PdfPage(Path("shifts.pdf"), g.Page, Path("shift" + std::to_string(i)));
    ASSERT_GT(page.Width, 0);
    const double values[] = {0.025, 0.075, 0.1};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::vector<int> rows = RowsOfInk(page, g.Frame, kLimitInks[k].Colour);
      ASSERT_EQ(rows.size(), 1u) << titles[i] << ": " << kLimitInks[k].Name;
      EXPECT_LE(std::abs(rows[0] - RowOf(g.Frame, values[k], 0.2)), 1) << titles[i] << ": " << kLimitInks[k].Name;
    }
    auto blueNear = [&](double minute, double value) {
      const int x = static_cast<int>(g.Frame.Left + g.Frame.Width * minute / 480);
      const int y = RowOf(g.Frame, value, 0.2);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (page.Blue(x + dx, y + dy)) return true;
      return false;
    };
    EXPECT_TRUE(blueNear(seen[i].Minute, seen[i].Value)) << titles[i];
    EXPECT_FALSE(blueNear(elsewhere[i].Minute, elsewhere[i].Value)) << titles[i];
  }
}

// A graph for each of up to a month of shifts; past that the whole span's
// graph alone, and the shift table says so.
TEST_F(ReportPdfSurvey, PastAMonthOfShiftsNoGraphEach) {
  for (const int days : {31, 32}) {
    std::vector<DataRecord> noons;
    for (int d = 0; d < days; ++d) noons.push_back(test::RecordAt(0.02, test::After({2026, 6, 1, 12, 0, 0}, d * 1440)));
    const std::string name = "days" + std::to_string(days) + ".pdf";
    const ReportPdfResult r = Make(noons, SurveyLimits{}, std::nullopt, name);
    ASSERT_EQ(r.Problem, "");
    const std::string text = test::PdfText(Path(name));
    if (days == 31) {
      EXPECT_EQ(r.ShiftGraphs.size(), 31u);
      EXPECT_NE(text.find("Shift 31 of 31: 2026-07-01 00:00:00 to 2026-07-02 00:00:00"), std::string::npos);
    } else {
      EXPECT_TRUE(r.ShiftGraphs.empty());
      EXPECT_NE(text.find("A graph of each shift is drawn for up to 31 shifts: these 32 are in the graph of the "
                          "whole span on page 1."),
                std::string::npos)
          << text;
    }
  }
}

// The text as a regular expression that matches it alone.
std::string Escaped(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.()+*?^$|\[\]{}\\])"), R"(\$&)");
}

// The details of the week's survey, among them a note of two lines, on
// Letter under three files' names: all of them in the first page's
// header, none on a later page, and the figures still on the first page.
TEST_F(ReportPdfSurvey, TheSurveyDetailsAreATableOnTheFirstPageAlone) {
  const std::vector<std::pair<std::string, std::string>> info = {
      {"Worker", "A. Smith"},
      {"Job", "Cell room operator"},
      {"Location", "Cell room 2, north aisle"},
      {"Instrument", "Mercury vapour analyser"},
      {"Serial", "726-04411"},
      {"Operator", "J. Doe"},
      {"Project", "Annual exposure survey"},
      {"Sample ID", "W26-001"},
      {"Notes",
       "Worn at the collar all shift; the analyser was zeroed at the start of each day and checked "
       "against the span gas at the end of it, with no drift beyond the tolerance the method allows"},
      {"Calibration before", "2026-06-22 07:40, zero 0.000, span 0.100"},
      {"Calibration after", "2026-06-28 16:20, zero 0.001, span 0.099"}};
  const ReportPdfResult r = Make(
      ThreeShifts(), AllThree("08:00+8"), 0.05, "info.pdf",
      [&](ReportContent& c) {
        c.Info = info;
        c.Header.Files = {"RUN.001", "RUN.002", "RUN.003"};
      },
      Paper::Letter);
  ASSERT_EQ(r.Problem, "");
  const std::string first = test::PdfText(Path("info.pdf"), 1, 1);
  const std::string later = test::PdfText(Path("info.pdf"), 2, r.Pages);
  EXPECT_NE(first.find("Survey details"), std::string::npos) << first;
  for (const auto& [key, value] : info) {
    // The key and the value's first words on one line, its last words too.
    const std::string head = value.substr(0, value.find(' ', 12));
    EXPECT_NE(first.find(key), std::string::npos) << key << "\n" << first;
    EXPECT_TRUE(std::regex_search(first, std::regex(Escaped(key) + " +" + Escaped(head)))) << key << "\n" << first;
    EXPECT_NE(first.find(value.substr(value.rfind(' ', value.size() - 8) + 1)), std::string::npos) << key;
    EXPECT_EQ(later.find(key), std::string::npos) << key << " on a later page";
    EXPECT_EQ(later.find(head), std::string::npos) << key << " on a later page";
  }
  EXPECT_EQ(first.find("\u2026"), std::string::npos) << "nothing shortened";
  EXPECT_NE(first.find("Peak"), std::string::npos) << "the figures stay on the first page";
  EXPECT_GE(r.Graph.Height, 120);
}

// A value of more than three lines is cut after a whole word; past the
// room of the header, the details not shown are counted, and the graph and
// the figures keep their place.
TEST_F(ReportPdfSurvey, ALongValueIsShortenedAtAWordAndManyKeysAreCounted) {
  std::string words;
  for (int i = 1; i <= 80; ++i) words += (i > 1 ? " word" : "word") + std::to_string(i);
  std::vector<std::pair<std::string, std::string>> info = {{"Notes", words}};
  for (int i = 1; i <= 40; ++i) info.push_back({"Key " + std::to_string(i), "value " + std::to_string(i)});
  const ReportPdfResult r =
      Make(ThreeShifts(), AllThree("08:00+8"), std::nullopt, "many.pdf", [&](ReportContent& c) { c.Info = info; });
  const std::string first = test::PdfText(Path("many.pdf"), 1, 1);
  EXPECT_TRUE(std::regex_search(first, std::regex("word[0-9]+ \u2026"))) << first;
  EXPECT_NE(first.find("word1 word2"), std::string::npos);
  EXPECT_EQ(first.find("word80"), std::string::npos);
  EXPECT_NE(first.find("Key 1 "), std::string::npos);
  EXPECT_EQ(first.find("Key 40"), std::string::npos);
  EXPECT_TRUE(std::regex_search(first, std::regex("and [0-9]+ more details not shown here: the JSON \\(--json\\) "
                                                  "holds them all")))
      << first;
  EXPECT_EQ(test::PdfText(Path("many.pdf"), 2, r.Pages).find("Key 40"), std::string::npos);
  EXPECT_NE(first.find("Peak"), std::string::npos);
  EXPECT_GE(r.Graph.Height, 120);
  // The table ends above the graph's unit.
  for (const test::PdfWord& w : test::PdfWords(Path("many.pdf"), 1))
    if (w.Text == "(--json)") {
      EXPECT_LT(w.YMax, r.Graph.Top - 12);
    }
}

}  // namespace
}  // namespace vtx
