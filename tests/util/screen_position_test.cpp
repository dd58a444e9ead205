#include "util/screen_position.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace vtx {
namespace {

// A row is never taken for a column, nor a bare number for either: a call
// with its position swapped or unnamed does not compile.
static_assert(!std::is_convertible_v<Row, Column>);
static_assert(!std::is_convertible_v<Column, Row>);
static_assert(!std::is_convertible_v<int, Row>);
static_assert(!std::is_convertible_v<int, Column>);
static_assert(!std::is_convertible_v<Row, int>);
static_assert(!std::is_constructible_v<Column, Row>);
static_assert(std::is_same_v<decltype(Row(1) + 1), Row>);
static_assert(std::is_same_v<decltype(Column(1) - 1), Column>);
static_assert(std::is_same_v<decltype(Row(5) - Row(2)), int>);

TEST(ScreenPosition, MovesAlongItsAxisAndMeasuresDistances) {
  Row r(10);
  EXPECT_EQ((r + 3).Value(), 13);
  EXPECT_EQ((r - 9).Value(), 1);
  EXPECT_EQ(Row(24) - r, 14);
  EXPECT_EQ((++r).Value(), 11);
  r += 4;
  r -= 2;
  EXPECT_EQ(r, Row(13));
  Column c(80);
  EXPECT_EQ((--c).Value(), 79);
  EXPECT_LT(Column(1), c);
  EXPECT_GE(Row(25), Row(25));
  EXPECT_EQ(Row().Value(), 0);
}

}  // namespace
}  // namespace vtx
