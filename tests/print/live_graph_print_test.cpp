// P on the halted live graph: the graph on the screen goes to the printer,
// without the halted message, which comes back afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "print/print_graph.h"
#include "tests/operate/auto_sample_support.h"

namespace vtx {
namespace {

using namespace test;

const std::string kHalted = "Test HALTED: <ESC>= Done | P= Print Graph";

class LiveGraphPrint : public ScenarioTest {};

TEST_F(LiveGraphPrint, PPrintsTheHaltedGraphAsItIsOnTheScreen) {
  World w;
  PrepareGraphics(w);
  w.ctx.config.Printer = PrinterKind::LaserJet;
  w.instrument.SetReadingDelay(0.5);
  w.instrument.ScriptReadings({".030", ".020", ".040", ".010"});
  w.host.SetTime(2026, 12, 22, 13, 59, 50);
  TypeAnswers(w, {.Interval = "1", .Summary = "0", .Period = "hour"});
  w.host.PressAtElapsed(10 + 120 + 30, Key::Ascii(ascii::Esc));  // after three readings
  w.host.Type("p", 5);

  // The screen as the printout begins.
  std::vector<std::uint8_t> shown;
  std::string messageLine;
  w.printer.OnOffer = [&](long index) {
    if (index != 0) return;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) shown.push_back(static_cast<std::uint8_t>(w.ctx.graphics.Point(x, y)));
    messageLine = GraphText(w, 25, 1, 80);
  };
  EXPECT_THROW(AutoSampleRun(w.ctx), ScriptEnded);
  ASSERT_FALSE(shown.empty()) << "nothing was printed";
  EXPECT_EQ(messageLine, std::string(80, ' '));
  EXPECT_TRUE(GraphText(w, 25, 1, 80).find(kHalted) != std::string::npos);
  EXPECT_EQ(w.printer.Finished(), 1);

  // The same picture printed on its own gives the same stream.
  World same;
  same.ctx.GraphicsAdapter = GraphicsCard::Ega;
  same.ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  same.ctx.graphics.SetMode(GraphicsMode::Ega);
  same.ctx.config.Printer = PrinterKind::LaserJet;
  std::size_t lit = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x)
      if (std::uint8_t a = shown[static_cast<std::size_t>(y) * 640 + x]) {
        same.ctx.graphics.PSet(x, y, a);
        ++lit;
      }
  EXPECT_GT(lit, 1000u);  // axes, labels and the curve
  PrintGraph(same.ctx);
  EXPECT_EQ(w.printer.Bytes(), same.printer.Bytes());
}

}  // namespace
}  // namespace vtx
