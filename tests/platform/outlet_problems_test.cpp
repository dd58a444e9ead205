// The outlets' problems: a standing one at every look until it clears, its
// clearing once, a passing one once; the end lists each problem once,
// whole, and what was never delivered.
#include <gtest/gtest.h>

#include "operate/live_out.h"
#include "platform/live/outlet_thread.h"

namespace vtx {
namespace {

using Lines = std::vector<std::string>;

// Two kinds of entry run through this sequence: standing ones, held under a key such as "MQTT"
// until Clear, and lines that one Take uses up.
TEST(OutletProblems, AStandingProblemIsTakenAtEveryLookUntilItClears) {
  OutletProblems p;
  p.Fail("MQTT", "MQTT: h:1 refused the connection: Not authorized");
  p.Report("Alarm command failed: exit status 1");
  // One-time lines come ahead of standing ones, so the alarm line leads although Fail was called
  // first.
  EXPECT_EQ(p.Take(),
            (Lines{"Alarm command failed: exit status 1", "MQTT: h:1 refused the connection: Not authorized"}));
  EXPECT_EQ(p.Take(), (Lines{"MQTT: h:1 refused the connection: Not authorized"}));
  // Failing again with the same text adds no second entry, either here or in the summary below.
  p.Fail("MQTT", "MQTT: h:1 refused the connection: Not authorized");
  p.Fail("Stream", "Stream s: No space left on device");
  EXPECT_EQ(p.Take(), (Lines{"MQTT: h:1 refused the connection: Not authorized", "Stream s: No space left on device"}));
  p.Clear("MQTT", "MQTT: connected to h:1");
  p.Clear("MQTT", "MQTT: connected to h:1");  // said once: it was failing once
  EXPECT_EQ(p.Take(), (Lines{"MQTT: connected to h:1", "Stream s: No space left on device"}));
  p.Clear("Stream", "Stream s: written again");
  EXPECT_EQ(p.Take(), (Lines{"Stream s: written again"}));
  EXPECT_TRUE(p.Take().empty());
  p.Undelivered("MQTT", "MQTT: 3 messages never delivered to h:1");
  // Neither Take nor Clear removes a problem from the summary, and the clearing messages are left
  // out of it.
  EXPECT_EQ(p.Summary(),
            (Lines{"MQTT: h:1 refused the connection: Not authorized", "Alarm command failed: exit status 1",
                   "Stream s: No space left on device", "MQTT: 3 messages never delivered to h:1"}));
}

TEST(OutletProblems, TheScreenGetsThemShortenedAndTheEndWhole) {
  OutletProblems p;
  const std::string longer =
      "MQTT: broker.site.example.org:8883 refused the connection: Bad user name or password, try again";
  p.Fail("MQTT", longer);
  const Lines taken = p.Take();
  ASSERT_EQ(taken.size(), 1u);
  // The cut keeps 75 characters and adds three dots, 78 in all; keeping "password," as well would
  // make 88.
  EXPECT_EQ(taken[0], "MQTT: broker.site.example.org:8883 refused the connection: Bad user name or...");
  // Shortening touches only what Take returns, so the full text is still there for the end.
  EXPECT_EQ(p.Summary(), (Lines{longer}));
}

TEST(ProblemLine, SeveralShareTheLineEachShortenedAtAWord) {
  EXPECT_EQ(ProblemLine({}), "");
  // A lone problem has the whole line, so its 48 characters stay uncut.
  EXPECT_EQ(ProblemLine({"MQTT: h:1 refused the connection: Not authorized"}),
            "MQTT: h:1 refused the connection: Not authorized");
  const std::string line = ProblemLine({"MQTT: broker.example.org:1883 refused the connection: Not authorized",
                                        "Stream /var/log/vtx/live.jsonl: No space left on device"});
  // The parts take 32 and 37 characters, 72 with the separator; one more word would make them 40
  // or 43.
  EXPECT_EQ(line, "MQTT: broker.example.org:1883... | Stream /var/log/vtx/live.jsonl: No...");
  EXPECT_LE(line.size(), kProblemLineWidth);
}

}  // namespace
}  // namespace vtx
