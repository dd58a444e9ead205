// The screen loop on a small fake screen: what each key's result asks for,
// the keys typed ahead all applied before one draw, and leaving with the
// keys typed after the leaving one kept for the next screen.
#include "ui/screen_loop.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/keys.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using test::World;

// The fake screen's keys: 'r' changes its state, 'i' changes nothing, 'q'
// leaves; every key handled is noted, and each draw notes the keys handled
// by then.
struct FakeScreen {
  std::string Handled;
  std::vector<std::string> Draws;

  KeyResult HandleKey(const Key& key) {
    Handled += static_cast<char>(key.Char);
    switch (key.Char) {
      case 'r': return KeyResult::Redraw;
      case 'q': return KeyResult::Leave;
      default: return KeyResult::Ignored;
    }
  }
  void Run(World& w) {
    RunScreenLoop(
        w.ctx, [&] { Draws.push_back(Handled); }, [&](const Key& key) { return HandleKey(key); });
  }
};

struct LoopCase {
  const char* Name;
  std::vector<std::string> Batches;  // each batch arrives a second after the one before, its keys together
  std::vector<std::string> Draws;    // the keys handled by the time of each draw
  std::string Handled;
  std::string Left;  // the keys still waiting after the loop
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.Name; }

class ScreenLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(ScreenLoop, AppliesEveryWaitingKeyBeforeOneDraw) {
  const LoopCase& c = GetParam();
  World w;
  for (const std::string& batch : c.Batches)
    for (std::size_t i = 0; i < batch.size(); ++i)
      w.host.Press(Key::Ascii(static_cast<std::uint8_t>(batch[i])), i == 0 ? 1 : 0);
  FakeScreen screen;
  screen.Run(w);
  EXPECT_EQ(screen.Draws, c.Draws);
  EXPECT_EQ(screen.Handled, c.Handled);
  std::string left;
  while (w.host.KeysLeft() || w.ctx.pump.KeyWaiting()) left += static_cast<char>(WaitKey(w.ctx).Char);
  EXPECT_EQ(left, c.Left);
}

const LoopCase kLoopCases[] = {
    {"LeavingAtOnceDrawsOnlyTheFirstScreen", {"q"}, {""}, "q", ""},
    {"EachBatchOfChangesIsOneDraw", {"rrr", "r", "q"}, {"", "rrr", "rrrr"}, "rrrrq", ""},
    {"AnIgnoredKeyDrawsNothing", {"i", "ii", "q"}, {""}, "iiiq", ""},
    {"OneChangeAmongIgnoredKeysDrawsOnce", {"iri", "q"}, {"", "iri"}, "iriq", ""},
    {"LeavingEndsTheBatchWithoutADraw", {"rrq"}, {""}, "rrq", ""},
    {"KeysAfterTheLeavingOneStayForTheNextScreen", {"rqrq", "x"}, {""}, "rq", "rqx"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ScreenLoop, ::testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// With no key to come the loop waits in the pump, so the host ends the
// program when its script runs out instead of the loop spinning.
TEST(ScreenLoop, WaitsInThePumpForTheNextKey) {
  World w;
  w.host.Press(Key::Ascii('r'), 1);
  FakeScreen screen;
  EXPECT_THROW(screen.Run(w), test::ScriptEnded);
  EXPECT_EQ(screen.Draws, (std::vector<std::string>{"", "r"}));
  EXPECT_GE(w.host.Waits(), 2);
}

}  // namespace
}  // namespace vtx
