// The plan of a survey's positions: the projection by hand, one scale on
// both axes, the scale bar's round lengths, labels that would cover each
// other, and the PDF read back as a person sees it: its table's rows and
// verdicts and the scale bar's text through pdftotext, and through
// pdftoppm each dot in the colour of its standing where the projection puts
// it, measured from another dot, with the scale bar as long as its text says.
#include "report/survey_plan.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <ostream>
#include <regex>

#include "report/survey_plan_pdf.h"
#include "tests/report/pdf_reader.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_directory.h"

namespace vtx {
namespace {

using test::PagePixels;
using test::ShellQuote;
using test::TempDirectory;

constexpr double kRadian = 180 / std::numbers::pi;

// Each tool run has its own bound, so a stuck one fails the test.
std::string PdfText(const std::string& path) {
  return test::RunCommandStdout("timeout 60 pdftotext -layout " + ShellQuote(path) + " - 2>/dev/null").Output;
}

PagePixels PdfPage72(const std::string& path, int page, const std::string& scratch) {
  PagePixels p;
  const test::CommandResult r =
      test::RunCommand("timeout 60 pdftoppm -r 72 -png -singlefile -f " + std::to_string(page) + " -l " +
                       std::to_string(page) + " " + ShellQuote(path) + " " + ShellQuote(scratch));
  if (r.Status != 0) return p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, (scratch + ".png").c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.Rgb.data(), 0, nullptr)) return {};
  p.Width = static_cast<int>(image.width);
  p.Height = static_cast<int>(image.height);
  return p;
}

TEST(SurveyPlanProjection, IsMetresEastAndNorthOfTheOrigin) {
  const GpsPosition origin{GpsFixKind::TwoD, 60.0, 10.0};
  // A thousandth of a degree north is R / 1000 radians' worth of metres.
  const PlanPoint north = ProjectOnPlan(origin, {GpsFixKind::TwoD, 60.001, 10.0});
  EXPECT_NEAR(north.North, 111.19508, 1e-4);
  EXPECT_NEAR(north.East, 0, 1e-9);
  // At 60 degrees a degree of longitude is half as long: two thousandths east.
  const PlanPoint east = ProjectOnPlan(origin, {GpsFixKind::TwoD, 60.0, 10.002});
  EXPECT_NEAR(east.East, 111.19508, 1e-4);
  const PlanPoint southWest = ProjectOnPlan(origin, {GpsFixKind::TwoD, 59.999, 9.998});
  EXPECT_NEAR(southWest.East, -111.19508, 1e-4);
  EXPECT_NEAR(southWest.North, -111.19508, 1e-4);
  // Across the 180th meridian the short way round.
  const PlanPoint across = ProjectOnPlan({GpsFixKind::TwoD, 0.0, 179.9995}, {GpsFixKind::TwoD, 0.0, -179.9995});
  EXPECT_NEAR(across.East, 111.19508, 1e-3);
}

TEST(SurveyPlanFit, OneScaleForBothAxesAndTenMetresAtTheLeast) {
  const PlanBox area{100, 200, 400, 200};
  // 80 m east and 10 m north: the width decides, 0.2 m a point, both ways.
  const PlanFit wide = FitPlan({{0, 0}, {80, 10}}, area);
  EXPECT_DOUBLE_EQ(wide.MetresPerPoint, 0.2);
  EXPECT_DOUBLE_EQ(wide.XOf({0, 0}), 100);
  EXPECT_DOUBLE_EQ(wide.XOf({80, 10}), 500);
  EXPECT_DOUBLE_EQ(wide.YOf({0, 0}) - wide.YOf({80, 10}), 50);       // north is up
  EXPECT_DOUBLE_EQ(wide.YOf({0, 0}) + wide.YOf({80, 10}), 2 * 300);  // centred
  // 60 m north: the height decides.
  EXPECT_DOUBLE_EQ(FitPlan({{0, 0}, {1, 60}}, area).MetresPerPoint, 0.3);
  // One place: ten metres across the narrower side, the point at the centre.
  const PlanFit one = FitPlan({{5, -3}, {5, -3}}, area);
  EXPECT_DOUBLE_EQ(one.MetresPerPoint, 0.05);
  EXPECT_DOUBLE_EQ(one.XOf({5, -3}), 300);
  EXPECT_DOUBLE_EQ(one.YOf({5, -3}), 300);
}

struct BarCase {
  const char* Name;
  double Most;
  double Metres;
  const char* Text;
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.Name; }

class SurveyScaleBars : public ::testing::TestWithParam<BarCase> {};

TEST_P(SurveyScaleBars, AreTheLongestRoundLengthNotAboveTheMost) {
  const ScaleBar bar = ChooseScaleBar(GetParam().Most);
  EXPECT_DOUBLE_EQ(bar.Metres, GetParam().Metres);
  EXPECT_EQ(bar.Text, GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurveyScaleBars,
    ::testing::Values(BarCase{"ExactlyFive", 5, 5, "5 m"}, BarCase{"JustBelowFive", 4.99, 2, "2 m"},
                      BarCase{"Between20And50", 37, 20, "20 m"}, BarCase{"Hundreds", 999, 500, "500 m"},
                      BarCase{"AKilometre", 1234, 1000, "1 km"}, BarCase{"Kilometres", 2600, 2000, "2 km"},
                      BarCase{"UnderAMetre", 0.7, 0.5, "0.5 m"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SurveyPlanLabels, GoWhereTheyCoverNoOtherLabelAndAreLeftOutWhereNoPlaceIsFree) {
  const PlanBox frame{0, 0, 200, 100};
  // Two locations at one place: the second goes to the left of the dot.
  const auto two = PlaceLabels({{100, 50, 30, 7}, {100, 50, 30, 7}}, {{96, 46, 8, 8}}, frame);
  ASSERT_TRUE(two[0] && two[1]);
  EXPECT_GT(two[0]->Left, 100);
  EXPECT_LT(two[1]->Left + two[1]->Width, 100);
  // By the frame's right edge: left of the dot, inside the frame.
  const auto edge = PlaceLabels({{195, 50, 30, 7}}, {}, frame);
  ASSERT_TRUE(edge[0]);
  EXPECT_TRUE(edge[0]->Inside(frame));
  EXPECT_LT(edge[0]->Left, 195);
  // A dot in the way is avoided where another place is free...
  const auto aside = PlaceLabels({{100, 50, 30, 7}}, {{110, 46, 8, 8}}, frame);
  ASSERT_TRUE(aside[0]);
  EXPECT_LT(aside[0]->Left, 100);
  // ...and five at one place: four places, the fifth left out.
  const auto five = PlaceLabels(std::vector<LabelWish>(5, {100, 50, 30, 7}), {}, frame);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(five[static_cast<std::size_t>(i)]) << i;
  EXPECT_FALSE(five[4]);
}

SurveyPoint PointAt(double value, const std::string& location, std::optional<GpsPosition> position) {
  SurveyPoint p;
  p.Date = {1, 2, 2027};
  p.Time = {10, 15, 0};
  p.UtcOffsetSeconds = 3600;
  p.Value = Level(value);
  p.Unit = "mg/m3";
  p.Location = location;
  p.Position = position;
  return p;
}

// A position metres east and north of 51.5 N 0.12 W, as the file keeps
// it: to 7 decimals.
GpsPosition Metres(double east, double north) {
  const double lat0 = 51.5, lon0 = -0.12;
  auto sevenDecimals = [](double v) { return std::round(v * 1e7) / 1e7; };
  return {GpsFixKind::TwoD, sevenDecimals(lat0 + north / kEarthRadiusMetres * kRadian),
          sevenDecimals(lon0 + east / (kEarthRadiusMetres * std::cos(lat0 / kRadian)) * kRadian)};
}

class SurveyPlanPdf : public ::testing::Test {
 protected:
  SurveyPdfResult Make(const std::vector<SurveyPoint>& points, double level, const std::string& name,
                       Paper paper = Paper::A4) {
    points_ = points;
    summary_ = SummariseSurvey(points_, level);
    SurveyPdfResult r = DrawSurveyPdf({"walk.csv", "9.8.7", &points_, &summary_}, paper);
    std::ofstream(dir_.PathOf(name), std::ios::binary) << r.Bytes;
    return r;
  }
  std::string Path(const std::string& name) const { return dir_.PathOf(name); }

  TempDirectory dir_{TempDirectory::Enter::No};
  std::vector<SurveyPoint> points_;
  SurveySummary summary_;
};

// Kitchen over the level at the origin, Hall below it 60 m east, a status
// at the Stairs 30 m north, and the Cellar without a fix.
std::vector<SurveyPoint> Walk() {
  return {PointAt(0.080, "Kitchen", Metres(0, 0)), PointAt(0.010, "Hall", Metres(60, 0)),
          PointAt(static_cast<double>(Status::LowBattery), "Stairs", Metres(0, 30)),
          PointAt(0.020, "Cellar", std::nullopt), PointAt(0.030, "Hall", Metres(60, 0))};
}

TEST_F(SurveyPlanPdf, TheTextCarriesTheTableTheVerdictsAndTheScaleBar) {
  const SurveyPdfResult r = Make(Walk(), 0.05, "r.pdf");
  ASSERT_EQ(r.Problem, "");
  EXPECT_EQ(r.Pages, 2);
  const std::string text = PdfText(Path("r.pdf"));
  for (const char* part :
       {"Mercury survey report", "walk.csv", "0.05 mg/m3", "vtx-report 9.8.7",
        "Points without a GPS fix, not on the plan: 1", "51.5000000 N 0.1200000 W", "Page 1 of 2", "Page 2 of 2"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // The locations in the order first seen: readings, statuses, highest, mean, verdict.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Kitchen +1 +0 +0\.080 +0\.0800 +exceeds\n)"
                                                 R"( *Hall +2 +0 +0\.030 +0\.0200 +below\n)"
                                                 R"( *Stairs +0 +1 +- +- +no reading\n)"
                                                 R"( *Cellar +1 +0 +0\.020 +0\.0200 +below\n)")))
      << text;
  // Each point under its location, a status by its note.
  EXPECT_TRUE(std::regex_search(
      text, std::regex(R"(Stairs: no reading[^\n]*\n *2027-01-02 10:15:00 \+01:00 +Low Battery +2d)")))
      << text;
  EXPECT_TRUE(std::regex_search(text,
                                std::regex(R"(Cellar: below[^\n]*\n *2027-01-02 10:15:00 \+01:00 +0\.020 +none\n)")))
      << text;
  // The bar: a quarter of the frame at most, a round number of metres.
  EXPECT_TRUE(r.Plan.Drawn);
  EXPECT_EQ(r.Plan.Bar.Text, "10 m");
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(\b10 ?m\b)"))) << text;
  EXPECT_NE(text.find("N\n"), std::string::npos) << text;  // the north arrow's letter
}

// The centre of the pixels of a colour inside the plan's frame.
struct Blob {
  int Count = 0;
  double X = 0, Y = 0;
};
template <typename Is>
Blob FindBlob(const PagePixels& page, const PlanBox& frame, Is is) {
  Blob b;
  for (int y = static_cast<int>(frame.Top) + 2; y < static_cast<int>(frame.Top + frame.Height) - 2; ++y)
    for (int x = static_cast<int>(frame.Left) + 2; x < static_cast<int>(frame.Left + frame.Width) - 2; ++x)
      if (is(page.At(x, y))) {
        ++b.Count;
        b.X += x + 0.5;
        b.Y += y + 0.5;
      }
  if (b.Count > 0) b.X /= b.Count, b.Y /= b.Count;
  return b;
}

bool IsRed(const PagePixels::Colour& c) { return c.R > 180 && c.G < 80 && c.B < 80; }
bool IsGreen(const PagePixels::Colour& c) { return c.G > 120 && c.R < 60 && c.B < 100; }
bool IsGrey(const PagePixels::Colour& c) {
  return c.R > 145 && c.R < 172 && std::abs(c.R - c.G) < 4 && std::abs(c.R - c.B) < 4;
}

TEST_F(SurveyPlanPdf, EachDotStandsWhereTheProjectionPutsItInTheColourOfItsStanding) {
  for (const Paper paper : {Paper::A4, Paper::Letter}) {
    const std::string name = paper == Paper::A4 ? "a4" : "letter";
    const SurveyPdfResult r = Make(Walk(), 0.05, name + ".pdf", paper);
    ASSERT_EQ(r.Problem, "") << name;
    const PagePixels page = PdfPage72(Path(name + ".pdf"), 1, Path(name));
    ASSERT_GT(page.Width, 0) << name;
    EXPECT_EQ(page.Width, paper == Paper::A4 ? 596 : 612) << name;  // 595.3 points, rounded up
    const Blob red = FindBlob(page, r.Plan.Frame, IsRed);
    const Blob green = FindBlob(page, r.Plan.Frame, IsGreen);
    ASSERT_GT(red.Count, 20) << name;  // a dot of 8 points across
    ASSERT_GT(green.Count, 20) << name;
    const double perMetre = 1 / r.Plan.Fit.MetresPerPoint;
    // Hall 60 m east of the Kitchen: right of it, level with it.
    EXPECT_NEAR(green.X - red.X, 60 * perMetre, 1.0) << name;
    EXPECT_NEAR(green.Y - red.Y, 0, 1.0) << name;
    // The status at the Stairs, 30 m north: above the Kitchen, at the same scale.
    const double stairsX = red.X, stairsY = red.Y - 30 * perMetre;
    int grey = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        grey += IsGrey(page.At(static_cast<int>(stairsX) + dx, static_cast<int>(stairsY) + dy)) ? 1 : 0;
    EXPECT_GE(grey, 20) << name << ": no grey dot at " << stairsX << "," << stairsY;
    // The scale bar: a dark line as long as its metres, at the frame's bottom left.
    const int barY = static_cast<int>(r.Plan.Frame.Top + r.Plan.Frame.Height - 12);
    int longest = 0;
    for (int y = barY - 2; y <= barY + 2; ++y) {
      int run = 0;
      for (int x = static_cast<int>(r.Plan.Frame.Left) + 2; x < static_cast<int>(r.Plan.Frame.Left + 200); ++x) {
        run = page.Dark(x, y) ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    EXPECT_NEAR(longest, r.Plan.Bar.Metres * perMetre, 2.0) << name;
  }
}

TEST_F(SurveyPlanPdf, OnePointStillDrawsAPlanTenMetresAcrossAndNoFixDrawsNone) {
  const SurveyPdfResult one = Make({PointAt(0.01, "Shop", Metres(0, 0))}, 0.05, "one.pdf");
  ASSERT_TRUE(one.Plan.Drawn);
  EXPECT_DOUBLE_EQ(one.Plan.Fit.MetresPerPoint,
                   kLeastPlanSpanMetres / (std::min(one.Plan.Frame.Width, one.Plan.Frame.Height) - 48));
  const PagePixels page = PdfPage72(Path("one.pdf"), 1, Path("one"));
  const Blob green = FindBlob(page, one.Plan.Frame, IsGreen);
  ASSERT_GT(green.Count, 20);
  EXPECT_NEAR(green.X, one.Plan.Frame.Left + one.Plan.Frame.Width / 2, 1.0);
  EXPECT_NEAR(green.Y, one.Plan.Frame.Top + one.Plan.Frame.Height / 2, 1.0);
  // A quarter of the frame is under 3 m: a bar of 2 m.
  EXPECT_EQ(one.Plan.Bar.Text, "2 m");
  EXPECT_TRUE(std::regex_search(PdfText(Path("one.pdf")), std::regex(R"(\b2 ?m\b)")));

  const SurveyPdfResult none = Make({PointAt(0.06, "Cellar", std::nullopt)}, 0.05, "none.pdf");
  EXPECT_FALSE(none.Plan.Drawn);
  const std::string text = PdfText(Path("none.pdf"));
  EXPECT_NE(text.find("No point has a GPS fix"), std::string::npos) << text;
  EXPECT_NE(text.find("Points without a GPS fix, not on the plan: 1"), std::string::npos) << text;
  EXPECT_EQ(FindBlob(PdfPage72(Path("none.pdf"), 1, Path("none")), none.Plan.Frame, IsRed).Count, 0);
}

TEST_F(SurveyPlanPdf, AnExceedanceIsDrawnOverADotBelowAtTheSamePlace) {
  const SurveyPdfResult r =
      Make({PointAt(0.080, "Kitchen", Metres(0, 0)), PointAt(0.010, "Kitchen", Metres(0, 0))}, 0.05, "same.pdf");
  const PagePixels page = PdfPage72(Path("same.pdf"), 1, Path("same"));
  EXPECT_GT(FindBlob(page, r.Plan.Frame, IsRed).Count, 20);
  EXPECT_EQ(FindBlob(page, r.Plan.Frame, IsGreen).Count, 0);
}

}  // namespace
}  // namespace vtx
