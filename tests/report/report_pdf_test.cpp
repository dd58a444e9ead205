// The PDF read back with poppler: its text carries the names and the
// figures, its pages are numbered and of the paper asked for, and its graph
// has the axes, the curve and the limit line where they belong, with the
// curve broken where nothing was sampled.
#include "report/report_pdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "report/summary_rows.h"
#include "tests/report/pdf_reader.h"
#include "tests/report/report_fixtures.h"
#include "tests/support/temp_directory.h"

namespace vtx {
namespace {

using test::EveryMinute;
using test::PagePixels;
using test::TempDirectory;

std::vector<DataRecord> TwoHours() {
  std::vector<double> values(30, 0.03);
  values.insert(values.end(), 15, 0.08);
  values.insert(values.end(), 75, 0.04);
  return EveryMinute({2026, 6, 22, 14, 0, 0}, values);
}

class ReportPdf : public ::testing::Test {
 protected:
  // The report of the records, written to name in the scratch folder.
  ReportPdfResult Make(const std::vector<DataRecord>& records, std::optional<double> limit, const std::string& name,
                       Paper paper = Paper::A4, std::vector<std::string> files = {"RUN.001"}) {
    std::vector<DataSet> sets;
    sets.push_back(test::SetOf(records));
    line_ = MakeTimeline(sets);
    ReportContent c;
    c.Header = {files, "mg/m3"};
    c.Version = "9.8.7";
    c.Line = &line_;
    c.Figures = ComputeFigures(line_, limit);
    c.SummaryRows = SummaryRows(line_, 15);
    c.AlarmNote = "There is no ALARM.LOG in this folder.";
    ReportPdfResult r = DrawReportPdf(c, paper);
    std::ofstream(dir_.PathOf(name), std::ios::binary) << r.Bytes;
    return r;
  }
  std::string Path(const std::string& name) const { return dir_.PathOf(name); }

  TempDirectory dir_{TempDirectory::Enter::No};
  Timeline line_;
};

TEST_F(ReportPdf, TheTextCarriesTheNamesTheSpanAndTheFigures) {
  const ReportPdfResult r = Make(TwoHours(), 0.05, "r.pdf");
  ASSERT_EQ(r.Problem, "");
  EXPECT_EQ(r.Pages, 2);
  const std::string text = test::PdfText(Path("r.pdf"));
  for (const char* part :
       {"RUN.001", "mg/m3", "2026-06-22 14:00:00 to 2026-06-22 15:59:00", "vtx-report 9.8.7",
        // TWA over the sampled time, over 8 hours, the 15-minute peak, the peak, the limit and its time
        "0.0425 mg/m3", "0.0106 mg/m3", "0.0800 mg/m3", "0.080 mg/m3 at 2026-06-22 14:30:00", "0.05 mg/m3", "15 min",
        // each with its definition
        "the median spacing of consecutive records", "480 min, unsampled time as zero",
        "starts at a record and lies wholly inside the", "the highest reading and the time of its first occurrence",
        "at or above the limit, by the alarm check's rule",
        // the summary table and the alarm section
        "Summary table, every 15 min", "Mean", "Alarm events in the span", "There is no ALARM.LOG in this folder.",
        "Page 1 of 2", "Page 2 of 2"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // The table's lines: 14:15 closes the first interval with the mean .03.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\.03 +14:15:00 +06/22/26 +\.03 +\.03 +\.03)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\.04 +15:59:00 +06/22/26 +\.04 +\.04\n)"))) << text;
}

TEST_F(ReportPdf, WithoutALimitTheLimitFiguresAreLeftOut) {
  Make(TwoHours(), std::nullopt, "r.pdf");
  const std::string text = test::PdfText(Path("r.pdf"));
  EXPECT_NE(text.find("0.0425 mg/m3"), std::string::npos);
  EXPECT_EQ(text.find("Limit"), std::string::npos) << text;
  EXPECT_EQ(text.find("limit 0"), std::string::npos) << text;
}

TEST_F(ReportPdf, A4OrLetter) {
  Make(TwoHours(), 0.05, "a4.pdf", Paper::A4);
  Make(TwoHours(), 0.05, "letter.pdf", Paper::Letter);
  EXPECT_NE(test::PdfInfo(Path("a4.pdf")).find("595.276 x 841.89 pts (A4)"), std::string::npos)
      << test::PdfInfo(Path("a4.pdf"));
  EXPECT_NE(test::PdfInfo(Path("letter.pdf")).find("612 x 792 pts (letter)"), std::string::npos)
      << test::PdfInfo(Path("letter.pdf"));
}

// The share of the points from a to b (whole pixels) that pass.
template <typename Test>
double Share(int from, int to, Test test) {
  int hits = 0;
  for (int i = from; i <= to; ++i) hits += test(i) ? 1 : 0;
  return static_cast<double>(hits) / (to - from + 1);
}

bool BlueNear(const PagePixels& p, double x, double y, int reach = 2) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (p.Blue(static_cast<int>(x) + dx, static_cast<int>(y) + dy)) return true;
  return false;
}

TEST_F(ReportPdf, TheGraphHasItsAxesTheCurveAndTheLimitWhereTheyBelong) {
  const ReportPdfResult r = Make(TwoHours(), 0.05, "g.pdf");
  const PagePixels page = test::PdfPage(Path("g.pdf"), 1, Path("g"));
  ASSERT_GT(page.Width, 0);
  const GraphFrame& f = r.Graph;
  const int left = static_cast<int>(f.Left), top = static_cast<int>(f.Top);
  const int right = static_cast<int>(f.Left + f.Width), bottom = static_cast<int>(f.Top + f.Height);
  ASSERT_GT(f.Width, 300);
  ASSERT_GT(f.Height, 150);

  EXPECT_GT(Share(top, bottom, [&](int y) { return page.Dark(left, y); }), 0.95) << "the value axis";
  EXPECT_GT(Share(left, right, [&](int x) { return page.Dark(x, bottom); }), 0.95) << "the time axis";

  // The largest reading, .080, takes the scale of 0.1: the limit of .05 is
  // half way up.
  const double fullScale = 0.1;
  const int limitY = static_cast<int>(f.Top + f.Height * (1 - 0.05 / fullScale));
  EXPECT_GT(Share(left + 2, right - 2, [&](int x) { return page.Red(x, limitY) || page.Red(x, limitY + 1); }), 0.9)
      << "the limit line at y " << limitY;
  EXPECT_LT(Share(left + 2, right - 2, [&](int x) { return page.Red(x, limitY - 20) || page.Red(x, limitY + 20); }),
            0.1);

  // The curve: the span is 14:00 to 16:00 (the last reading stands for a
  // minute), the scale 0 to 0.1.
  auto x = [&](double minutes) { return f.Left + f.Width * minutes / 120; };
  auto y = [&](double value) { return f.Top + f.Height * (1 - value / fullScale); };
  EXPECT_TRUE(BlueNear(page, x(10), y(0.03))) << "14:10 at .030";
  EXPECT_TRUE(BlueNear(page, x(37), y(0.08))) << "14:37 at .080";
  EXPECT_TRUE(BlueNear(page, x(90), y(0.04))) << "15:30 at .040";
  EXPECT_FALSE(BlueNear(page, x(10), y(0.08))) << "nothing at .080 at 14:10";
  EXPECT_FALSE(BlueNear(page, x(90), y(0.03))) << "nothing at .030 at 15:30";
  EXPECT_FALSE(BlueNear(page, x(37), y(0.03))) << "nothing at .030 at 14:37";
}

// Readings .030 from 08:00 to 08:29, nothing until 09:00, then .030 to
// 09:29: nothing is drawn over the unsampled half hour.
TEST_F(ReportPdf, UnsampledTimeBreaksTheCurve) {
  std::vector<DataRecord> records = EveryMinute({2026, 6, 22, 8, 0, 0}, std::vector<double>(30, 0.03));
  for (const DataRecord& r : EveryMinute({2026, 6, 22, 9, 0, 0}, std::vector<double>(30, 0.03))) records.push_back(r);
  const ReportPdfResult r = Make(records, 0.05, "gap.pdf");
  const PagePixels page = test::PdfPage(Path("gap.pdf"), 1, Path("gap"));
  const GraphFrame& f = r.Graph;
  // The span is 90 minutes: 08:00 to 09:30.
  auto x = [&](double minutes) { return static_cast<int>(f.Left + f.Width * minutes / 90); };
  const int top = static_cast<int>(f.Top), bottom = static_cast<int>(f.Top + f.Height);
  EXPECT_EQ(Share(top, bottom, [&](int y) { return page.Blue(x(45), y); }), 0) << "08:45";
  EXPECT_GT(Share(top, bottom, [&](int y) { return page.Blue(x(15), y); }), 0) << "08:15";
  EXPECT_GT(Share(top, bottom, [&](int y) { return page.Blue(x(75), y); }), 0) << "09:15";
}

// The word of the line that stands under (overlaps the x of) a word above.
std::string WordUnder(const std::vector<test::PdfWord>& words, const test::PdfWord& head, double lineY) {
  for (const test::PdfWord& w : words)
    if (std::abs(w.YMin - lineY) < 0.5 && w.XMin < head.XMax && w.XMax > head.XMin) return w.Text;
  return "(nothing)";
}

// Fifteen readings of .020 from 14:00 and one of .090 at 14:15: the line at
// 14:15 closes the interval with the minimum .02, the maximum .09 and the
// mean .024375 (.024 as the table shows it), each under its own column head.
TEST_F(ReportPdf, TheTableHeadsStandOverTheirColumns) {
  std::vector<double> values(15, 0.02);
  values.push_back(0.09);
  Make(EveryMinute({2026, 6, 22, 14, 0, 0}, values), 0.05, "t.pdf");
  const std::vector<test::PdfWord> words = test::PdfWords(Path("t.pdf"), 2);
  auto find = [&](const std::string& text) {
    for (const test::PdfWord& w : words)
      if (w.Text == text) return w;
    ADD_FAILURE() << "no " << text;
    return test::PdfWord{};
  };
  const double row = find("14:15:00").YMin;
  for (const auto& [head, value] : {std::pair{"Time", "14:15:00"}, std::pair{"Date", "06/22/26"},
                                    std::pair{"Min.", ".02"}, std::pair{"Max.", ".09"}, std::pair{"Mean", ".024"}})
    EXPECT_EQ(WordUnder(words, find(head), row), value) << head;
}

struct FigureTextCase {
  const char* Name;
  std::vector<DataRecord> Records;
  std::vector<const char*> Texts;
};
void PrintTo(const FigureTextCase& c, std::ostream* os) { *os << c.Name; }

class ReportFigureTexts : public ReportPdf, public ::testing::WithParamInterface<FigureTextCase> {};

TEST_P(ReportFigureTexts, ReadAsTheyShould) {
  Make(GetParam().Records, 0.05, "f.pdf");
  // A figure's name and its value, however far apart the layout sets them.
  const std::string text = std::regex_replace(test::PdfText(Path("f.pdf")), std::regex(" +"), " ");
  for (const char* part : GetParam().Texts) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// Readings at 14:00:00 (.080), 14:00:46 and then a minute apart (.010):
// 46 s at or above the limit.
std::vector<DataRecord> FortySixSecondsHigh() {
  std::vector<DataRecord> r = {test::RecordAt(0.08, {2026, 6, 22, 14, 0, 0})};
  for (int i = 0; i < 5; ++i) r.push_back(test::RecordAt(0.01, {2026, 6, 22, 14, i, 46}));
  return r;
}

// Half an hour, half an hour with nothing, half an hour: a span of 90
// minutes with 60 sampled.
std::vector<DataRecord> WithAHalfHourGap() {
  std::vector<DataRecord> records = EveryMinute({2026, 6, 22, 8, 0, 0}, std::vector<double>(30, 0.03));
  for (const DataRecord& r : EveryMinute({2026, 6, 22, 9, 0, 0}, std::vector<double>(30, 0.03))) records.push_back(r);
  return records;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFigureTexts,
    ::testing::Values(
        // 46 / 60 = 0.7667 minutes, to the nearest hundredth.
        FigureTextCase{"MinutesToTheNearestHundredth", FortySixSecondsHigh(), {"Time at or above the limit 0.77 min"}},
        FigureTextCase{"TheUnsampledTime", WithAHalfHourGap(), {"Sampled time 60 min; unsampled 30 min"}},
        FigureTextCase{"OneReading",
                       {test::RecordAt(0.03, {2026, 6, 22, 9, 0, 0})},
                       {"1 reading, 0 status records", "none (fewer than two records)"}},
        FigureTextCase{"OneStatusRecord",
                       {test::RecordAt(0.03, {2026, 6, 22, 9, 0, 0}), test::RecordAt(0.03, {2026, 6, 22, 9, 1, 0}),
                        test::RecordAt(54, {2026, 6, 22, 9, 2, 0})},
                       {"2 readings, 1 status record\n"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A single reading has no interval: it is still drawn, as a dot in the
// middle of the minute the graph shows.
TEST_F(ReportPdf, ASingleReadingIsDrawnAsAPoint) {
  const ReportPdfResult r = Make({test::RecordAt(0.03, {2026, 6, 22, 9, 0, 0})}, 0.05, "one.pdf");
  const PagePixels page = test::PdfPage(Path("one.pdf"), 1, Path("one"));
  const GraphFrame& f = r.Graph;
  // .030 under a limit of .05: the scale of 0.1.
  EXPECT_TRUE(BlueNear(page, f.Left + f.Width / 2, f.Top + f.Height * (1 - 0.03 / 0.1)));
}

// A week at one minute of .010 with one reading of .090: however many
// records share a dot of the page, the peak among them is drawn.
TEST_F(ReportPdf, ADenseCurveKeepsItsPeak) {
  std::vector<double> values(10080, 0.01);
  values[5000] = 0.09;
  const ReportPdfResult r = Make(EveryMinute({2026, 6, 22, 0, 0, 0}, values), 0.05, "dense.pdf");
  const PagePixels page = test::PdfPage(Path("dense.pdf"), 1, Path("dense"));
  const GraphFrame& f = r.Graph;
  const double x = f.Left + f.Width * 5000 / 10080;
  EXPECT_TRUE(BlueNear(page, x, f.Top + f.Height * (1 - 0.09 / 0.1)));
  EXPECT_TRUE(BlueNear(page, x, f.Top + f.Height * (1 - 0.05 / 0.1))) << "the line up to it";
  EXPECT_FALSE(BlueNear(page, x + 20, f.Top + f.Height * (1 - 0.09 / 0.1), 3));
}

// A week at one minute: every page numbered, and the table's column head
// again at the top of each page it runs on to.
TEST_F(ReportPdf, AWeekAtOneMinuteRunsOverNumberedPages) {
  std::vector<double> values;
  for (int i = 0; i < 10080; ++i) values.push_back(0.001 * (i % 97));
  std::vector<std::string> files;
  for (int n = 1; n <= 7; ++n) files.push_back("RUN.00" + std::to_string(n));
  const ReportPdfResult r = Make(EveryMinute({2026, 6, 22, 0, 0, 0}, values), 0.05, "week.pdf", Paper::A4, files);
  ASSERT_EQ(r.Problem, "");
  ASSERT_GT(r.Pages, 5);
  EXPECT_NE(test::PdfInfo(Path("week.pdf")).find("Pages:           " + std::to_string(r.Pages) + "\n"),
            std::string::npos);
  const std::string text = test::PdfText(Path("week.pdf"));
  EXPECT_NE(text.find("RUN.001, RUN.002, RUN.003, RUN.004, RUN.005, RUN.006, RUN.007"), std::string::npos);
  EXPECT_NE(text.find("2026-06-22 00:00:00 to 2026-06-28 23:59:00"), std::string::npos);
  std::size_t previous = 0;
  for (int page = 1; page <= r.Pages; ++page) {
    const std::size_t footer = text.find("Page " + std::to_string(page) + " of " + std::to_string(r.Pages), previous);
    ASSERT_NE(footer, std::string::npos) << "page " << page;
    // Each page the table runs on to opens with its column head.
    if (page > 2 && page < r.Pages) {
      EXPECT_NE(text.substr(previous, footer - previous).find("Min."), std::string::npos) << "page " << page;
    }
    previous = footer;
  }
  // 10,080 minutes make 672 intervals of 15 minutes: the last closes at
  // 23:45 on the 28th, and the last record ends the table.
  EXPECT_TRUE(std::regex_search(text, std::regex("23:45:00 +06/28/26")));
  EXPECT_TRUE(std::regex_search(text, std::regex("23:59:00 +06/28/26")));
}

}  // namespace
}  // namespace vtx
