// The one UTF-8 rule: whole sequences, sequences still coming, and the
// encoder they round-trip with.
#include "util/utf8.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

TEST(Utf8, EveryCharacterRoundTripsThroughTheEncoder) {
  for (char32_t c : {U'A', U'\u00E9', U'\u2592', U'\u28FF', U'\U0001F600', U'\U0010FFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, c);
    const std::size_t length = c < 0x80 ? 1 : Utf8SequenceAt(bytes, 0);
    EXPECT_EQ(length, bytes.size()) << static_cast<unsigned>(c);
    EXPECT_EQ(Utf8CodePoint(bytes, 0, length), c);
    // Every proper start of it is a sequence still coming, and none whole.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      EXPECT_TRUE(Utf8SequenceCut(bytes.substr(0, cut), 0)) << static_cast<unsigned>(c) << " cut at " << cut;
      EXPECT_EQ(Utf8SequenceAt(bytes.substr(0, cut), 0), 0u);
    }
    EXPECT_FALSE(Utf8SequenceCut(bytes, 0));
  }
}

TEST(Utf8, ForbiddenFormsAreNeitherWholeNorComing) {
  for (const char* bad : {"\xC0\xAF", "\xE0\x80", "\xED\xA0", "\xF4\x90", "\xF5", "\x80", "\xE2\x41"}) {
    EXPECT_EQ(Utf8SequenceAt(bad, 0), 0u) << bad;
    EXPECT_FALSE(Utf8SequenceCut(bad, 0)) << bad;
  }
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

TEST(Utf8, IsUtf8TakesAsciiAndWholeSequencesOnly) {
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8("Kitchen 2"));
  EXPECT_TRUE(
      IsUtf8("K\xC3\xBC"
             "che \xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(
      IsUtf8("K\xFC"
             "che"))
      << "a Latin-1 byte";
  EXPECT_FALSE(IsUtf8("\xC3")) << "a sequence cut short";
  EXPECT_FALSE(IsUtf8("\xC0\xAF")) << "an overlong form";
  EXPECT_FALSE(IsUtf8("\xED\xA0\x80")) << "a surrogate";
}

}  // namespace
}  // namespace vtx
