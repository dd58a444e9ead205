/*
 * Checks how the text of the demo speed setting becomes a clock factor. Of the values tried, 2.5,
 * 60 and 3600 are taken as they stand, while unset, empty, malformed or out-of-range text falls
 * back to 1.
 */
#include "platform/demo_speed.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vtx {
namespace {

struct SpeedCase {
  const char* Setting;  // nullptr: unset
  double Factor;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << (c.Setting ? c.Setting : "(unset)"); }

class DemoSpeedSetting : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(DemoSpeedSetting, GivesTheFactorOrTheRealClock) {
  EXPECT_EQ(DemoSpeedFrom(GetParam().Setting), GetParam().Factor);
}

// These names are matched to the values below by position, so a case added or moved there needs
// the same change here; a value past the twelfth would index beyond the array.
const char* const kNames[] = {"Unset",    "Empty",   "Sixty", "AFraction", "TheMost",    "TooMany",
                              "Zero",     "BelowOne", "Negative", "TrailingText", "NotANumber", "NaN"};
std::string CaseName(const ::testing::TestParamInfo<SpeedCase>& info) { return kNames[info.index]; }

INSTANTIATE_TEST_SUITE_P(Settings, DemoSpeedSetting,
                         ::testing::Values(SpeedCase{nullptr, 1}, SpeedCase{"", 1}, SpeedCase{"60", 60},
                                           SpeedCase{"2.5", 2.5}, SpeedCase{"3600", 3600}, SpeedCase{"3601", 1},
                                           SpeedCase{"0", 1}, SpeedCase{"0.5", 1}, SpeedCase{"-60", 1},
                                           SpeedCase{"60x", 1}, SpeedCase{"fast", 1}, SpeedCase{"nan", 1}),
                         CaseName);

}  // namespace
}  // namespace vtx
