// The logger record and its classification table, where the first record of
// a download and the later ones differ.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include "logger/logger_record.h"

namespace vtx {
namespace {

// Position 0 is skipped, 1 to 4 hold the value and 5 to 16 hold six two-digit numbers, so
// "050630140502" gives 5, 6, 30, 14, 5, 2. The year stays two-digit and text after the 17th
// character is ignored.
TEST(LoggerRecord, TakesTheFirst17CharactersByPosition) {
  auto r = ParseLoggerRecord("G.062050630140502\r\nmore");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ValueField, ".062");
  EXPECT_EQ((std::vector<int>{r->Year, r->Month, r->Day, r->Hour, r->Minute, r->Second}),
            (std::vector<int>{5, 6, 30, 14, 5, 2}));
  EXPECT_FALSE(ParseLoggerRecord("G.0620506301405"));  // 16 characters
}

struct ClassCase {
  std::string Field;
  bool First;
  RecordKind Kind;
  float Value;
};
// Has to stay in the namespace of ClassCase, where GoogleTest finds it by argument-dependent
// lookup.
void PrintTo(const ClassCase& c, std::ostream* os) { *os << '"' << c.Field << (c.First ? "\" first" : "\" later"); }

class Classification : public ::testing::TestWithParam<ClassCase> {};

TEST_P(Classification, FollowsTheTable) {
  const ClassCase& c = GetParam();
  const ClassifiedRecord got = ClassifyValueField(c.Field, c.First);
  EXPECT_EQ(got.Kind, c.Kind);
  EXPECT_FLOAT_EQ(static_cast<float>(got.Value.Value()), c.Value);
}

constexpr auto S = RecordKind::Sample;

// First matters for two codes: "/III" is a zero sample at first and an end marker later, and
// "/HLP" is 60 at first and 0 later. 50.0 stays a reading while 50.1 becomes status 53.
INSTANTIATE_TEST_SUITE_P(
    Fields, Classification,
    ::testing::Values(ClassCase{"/HL,", true, S, 53}, ClassCase{"/HL,", false, S, 53}, ClassCase{"/888", false, S, 54},
                      ClassCase{"/LLL", false, S, 55}, ClassCase{"/HHH", false, S, 56}, ClassCase{"/PPP", false, S, 57},
                      ClassCase{"/EEE", false, S, 58}, ClassCase{"/???", true, S, 59}, ClassCase{"/HLP", true, S, 60},
                      ClassCase{"/HLP", false, S, 0}, ClassCase{"/III", true, S, 0},
                      ClassCase{"/III", false, RecordKind::EndOfDataSet, 0},
                      ClassCase{"/AAA", true, RecordKind::EndOfData, 0},
                      ClassCase{"/AAA", false, RecordKind::EndOfData, 0}, ClassCase{".062", false, S, 0.062f},
                      ClassCase{"12.5", true, S, 12.5f}, ClassCase{"50.0", false, S, 50},
                      ClassCase{"50.1", false, S, 53}, ClassCase{"/HL ", false, S, 0}, ClassCase{"abcd", false, S, 0}),
    [](const auto& info) {
      // Test names must be unique and may hold only letters, digits and underscores. Spelling out
      // punctuation keeps "/HL," and "/HL " apart as HLcomma_later and HLblank_later; the slash is
      // dropped.
      std::string name;
      for (char ch : info.param.Field) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        else if (ch == '.') name += "p";
        else if (ch == ',') name += "comma";
        else if (ch == ' ') name += "blank";
        else if (ch == '?') name += "q";
      }
      return name + (info.param.First ? "_first" : "_later");
    });

}  // namespace
}  // namespace vtx
