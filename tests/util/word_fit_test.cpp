// A line shortened to its columns at a word, never inside one unless the
// word is most of the line.
#include "util/word_fit.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

TEST(FitToWidth, ShortensAtAWordAndMarksTheCut) {
  struct Case {
    const char* Text;
    std::size_t Width;
    const char* Fitted;
  };
  const Case cases[] = {
      {"MQTT: refused", 20, "MQTT: refused"},
      {"exactly ten", 11, "exactly ten"},
      {"one two three four", 15, "one two..."},
      // The punctuation before the cut goes with it.
      {"Stream a: No space left", 14, "Stream a..."},
      {"MQTT: 127.0.0.1:1883 refused the connection: Not authorized", 50,
       "MQTT: 127.0.0.1:1883 refused the connection..."},
      // A word that is most of the line is cut inside.
      {"Stream /a/very/long/path/to/the/stream/file.jsonl: gone", 30, "Stream /a/very/long/path/to..."},
  };
  for (const Case& c : cases) {
    const std::string fitted = FitToWidth(c.Text, c.Width);
    EXPECT_EQ(fitted, c.Fitted) << c.Text << " in " << c.Width;
    EXPECT_LE(fitted.size(), c.Width) << c.Text;
  }
}

}  // namespace
}  // namespace vtx
