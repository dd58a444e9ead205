/*
 * Runs each screen that refuses a graph twice, with and without a cause set in the context, and
 * checks the box and the top line. The box is gone once Show returns, so a watcher copies rows 1
 * and 11 as each wait begins, and the copy from the last wait is what the checks read.
 */
#include "ui/no_graphics_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "data/data_file.h"
#include "data/graph_display.h"
#include "operate/auto_sample.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"
#include "ui/text_screen.h"

namespace vtx {
namespace {

using test::World;

const std::string kTitle = "Vantor Communications Interface Program";
const std::string kCause = "no UTF-8 locale for the graph; set e.g. LANG=C.UTF-8";

// Each screen that refuses a graph without a graphics adapter.
struct RefusingScreen {
  const char* Name;
  // Must return after a single key: another wait for input with no timeout would find the script
  // empty and throw ScriptEnded, failing the test.
  std::function<void(Context&)> Show;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const RefusingScreen& c, std::ostream* os) { *os << c.Name; }

class NoGraphicsBox : public ::testing::TestWithParam<RefusingScreen> {};

TEST_P(NoGraphicsBox, TheTopLineSaysWhyWhileTheBoxStands) {
  World w;
  w.ctx.WhyNoGraphics = NoGraphicsCause::NoUtf8Locale;
  DrawBackgroundScreen(w.ctx);
  std::string box, top;
  w.host.OnWait([&] {
    box = w.Row(11);
    top = w.Row(1);
  });
  w.host.Press(Key::Ascii('x'), 1);  // a second later: the box stands meanwhile
  GetParam().Show(w.ctx);
  // Byte BA is the double vertical line of code page 437, so the match takes in both sides of the
  // box.
  EXPECT_NE(box.find("\xBA No Graphics Card Present \xBA"), std::string::npos) << box;
  EXPECT_NE(top.find(kCause), std::string::npos) << top;
  // These checks read the live screen after Show has returned, unlike the two above, which read
  // the copies.
  EXPECT_EQ(w.Row(1).find("locale"), std::string::npos) << "the title line is back";
  EXPECT_NE(w.Row(1).find(kTitle), std::string::npos);
  EXPECT_EQ(w.Row(11), std::string(80, '\xB1')) << "the box is gone";
}

TEST_P(NoGraphicsBox, WithNoCauseToTellTheTitleLineStays) {
  World w;  // no cause: graphics turned off on purpose
  DrawBackgroundScreen(w.ctx);
  std::string box, top;
  // The same two rows are captured, but here the title must stay readable while the box is up.
  w.host.OnWait([&] {
    box = w.Row(11);
    top = w.Row(1);
  });
  w.host.Press(Key::Ascii('x'), 1);  // a second later: the box stands meanwhile
  GetParam().Show(w.ctx);
  EXPECT_NE(box.find("No Graphics Card Present"), std::string::npos) << box;
  EXPECT_NE(top.find(kTitle), std::string::npos) << top;
}

INSTANTIATE_TEST_SUITE_P(Screens, NoGraphicsBox,
                         ::testing::Values(RefusingScreen{"StartAutoSample", [](Context& ctx) { AutoSampleRun(ctx); }},
                                           RefusingScreen{"StoredGraph",
                                                          [](Context& ctx) {
                                                            DataSet set(1);
                                                            set.Count = 1;
                                                            ShowDataGraph(ctx, set, "DATA.001");
                                                          }}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(NoGraphicsCauseText, FitsTheAlertLine) {
  EXPECT_EQ(NoGraphicsCauseText(NoGraphicsCause::Untold), "");
  EXPECT_EQ(NoGraphicsCauseText(NoGraphicsCause::NoUtf8Locale), kCause);
  // The line above ties kCause to the real text, so its length can stand in here: 52 plain ASCII
  // bytes, one column each, against a row of 80.
  EXPECT_LE(kCause.size(), 80u);
}

}  // namespace
}  // namespace vtx
