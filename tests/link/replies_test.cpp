/*
 * Pins the units text as a reply's first seven characters, lower-cased and padded with spaces.
 */
#include "link/replies.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

TEST(Replies, UnitsFromReply) {
  EXPECT_EQ(UnitsFromReply("  PPM  ,"), "  ppm  ");
  EXPECT_EQ(UnitsFromReply(" MG/M3 ,extra"), " mg/m3 ");
  EXPECT_EQ(UnitsFromReply("PPM,"), "ppm,   ");
}

}  // namespace
}  // namespace vtx
