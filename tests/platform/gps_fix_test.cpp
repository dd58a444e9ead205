// What a fix of gpsd's becomes as a survey point's position.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/gps/gpsd_receiver.h"

namespace vtx {
namespace {

// Stands for a field without a value. NaN equals nothing, itself included, so Expected uses
// nullopt for what is missing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An empty Expected means the whole fix is refused; a nullopt inside a GpsPosition means only the
// altitude or the error is missing.
struct FixCase {
  const char* Name;
  int Mode;
  double Latitude, Longitude, AltMsl, AltHae, Eph, Epx, Epy;
  std::optional<GpsPosition> Expected;
};
void PrintTo(const FixCase& c, std::ostream* os) { *os << c.Name; }

class GpsFixCases : public ::testing::TestWithParam<FixCase> {};

TEST_P(GpsFixCases, GiveThePositionOrNone) {
  const FixCase& c = GetParam();
  // Zeroes the whole struct first, so fields the case does not set are 0 and not random.
  gps_fix_t fix{};
  fix.mode = c.Mode;
  fix.latitude = c.Latitude;
  fix.longitude = c.Longitude;
  fix.altMSL = c.AltMsl;
  fix.altHAE = c.AltHae;
  fix.eph = c.Eph;
  fix.epx = c.Epx;
  fix.epy = c.Epy;
  // Compares the doubles exactly, with two empty optionals equal. This works because the expected
  // numbers are the inputs themselves, save the error 5.0, which comes exactly from 3 and 4.
  EXPECT_EQ(PositionOfFix(fix), c.Expected);
}

constexpr GpsFixKind k3d = GpsFixKind::ThreeD, k2d = GpsFixKind::TwoD;

// Altitude: altMSL 31.4 wins over altHAE 78.4, which is used only when altMSL is NaN, and a 2D fix
// drops both. Error: eph 17.1 wins over the axes 3 and 4; without eph they give sqrt(9 + 16) = 5,
// while one axis alone, or an infinite eph with no axes, gives none. Latitude -90 and longitude
// 180 still count as on the globe, 91 and -180.5 do not.
INSTANTIATE_TEST_SUITE_P(
    All, GpsFixCases,
    ::testing::Values(FixCase{"ThreeDWithAllItsFields", MODE_3D, 51.5, -0.12, 31.4, 78.4, 17.1, 3, 4,
                              GpsPosition{k3d, 51.5, -0.12, 31.4, 17.1}},
                      FixCase{"AltitudeAboveTheEllipsoidWhereNoSeaLevel", MODE_3D, 51.5, -0.12, kNaN, 78.4, 17.1, kNaN,
                              kNaN, GpsPosition{k3d, 51.5, -0.12, 78.4, 17.1}},
                      FixCase{"ThreeDWithoutAltitude", MODE_3D, 51.5, -0.12, kNaN, kNaN, 17.1, kNaN, kNaN,
                              GpsPosition{k3d, 51.5, -0.12, std::nullopt, 17.1}},
                      FixCase{"TwoDKeepsNoAltitude", MODE_2D, -33.9, 151.2, 31.4, 78.4, 9, kNaN, kNaN,
                              GpsPosition{k2d, -33.9, 151.2, std::nullopt, 9.0}},
                      FixCase{"ErrorFromTheAxesWhereNoEph", MODE_2D, 1, 2, kNaN, kNaN, kNaN, 3, 4,
                              GpsPosition{k2d, 1, 2, std::nullopt, 5.0}},
                      FixCase{"NoErrorFromOneAxis", MODE_2D, 1, 2, kNaN, kNaN, kNaN, 3, kNaN,
                              GpsPosition{k2d, 1, 2, std::nullopt, std::nullopt}},
                      FixCase{"NoErrorAtAll", MODE_2D, 1, 2, kNaN, kNaN, kInf, kNaN, kNaN,
                              GpsPosition{k2d, 1, 2, std::nullopt, std::nullopt}},
                      FixCase{"EdgesOfTheGlobe", MODE_2D, -90, 180, kNaN, kNaN, kNaN, kNaN, kNaN,
                              GpsPosition{k2d, -90, 180, std::nullopt, std::nullopt}},
                      FixCase{"NoFix", MODE_NO_FIX, 51.5, -0.12, 31.4, 78.4, 17.1, 3, 4, std::nullopt},
                      FixCase{"ModeNotSeen", MODE_NOT_SEEN, 51.5, -0.12, 31.4, 78.4, 17.1, 3, 4, std::nullopt},
                      FixCase{"NoLatitude", MODE_3D, kNaN, -0.12, 31.4, 78.4, 17.1, 3, 4, std::nullopt},
                      FixCase{"InfiniteLongitude", MODE_3D, 51.5, kInf, 31.4, 78.4, 17.1, 3, 4, std::nullopt},
                      FixCase{"LatitudeOffTheGlobe", MODE_3D, 91, -0.12, 31.4, 78.4, 17.1, 3, 4, std::nullopt},
                      FixCase{"LongitudeOffTheGlobe", MODE_2D, 51.5, -180.5, kNaN, kNaN, 17.1, 3, 4, std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
