// A sampling run on the demonstration's clock (VTX_DEMO_SPEED), at each
// factor the program takes: the virtual host stands for the real machine,
// on whose time every screen shown costs the program some work; the
// simulated instrument keeps the demonstration's pace, as vtx-sim does.
// However fast the clock, the readings keep their interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock/demo_speed.h"
#include "tests/operate/auto_sample_support.h"
#include "tests/support/test_live_outlets.h"
#include "ui/alert_display.h"

namespace vtx {
namespace {

using namespace test;

// The demonstration's time as the program's local clock: 10:00:00 on
// 4 January 2027 at its start.
class DemoLocalClock : public Clock {
 public:
  explicit DemoLocalClock(const DemoTime& time) : time_(time) {}
  LocalTime Now() override {
    const double s = 10 * 3600 + time_.Now();
    LocalTime t;
    t.Year = 2027;
    t.Month = 1;
    t.Day = 4;
    t.Hour = static_cast<int>(s / 3600);
    t.Minute = static_cast<int>(std::fmod(s, 3600) / 60);
    t.Second = std::fmod(s, 60);
    return t;
  }

 private:
  const DemoTime& time_;
};

// The terminal, on which each screen that changed costs `work` seconds of
// real time to draw.
class SlowDisplay : public Display {
 public:
  SlowDisplay(VirtualHost& host, double work) : host_(host), work_(work) {}
  void Present(const DisplayGrid& grid) override {
    host_.AdvanceBy(work_);
    host_.Present(grid);
  }
  bool CanShowGraphics() const override { return true; }

 private:
  VirtualHost& host_;
  double work_;
};

// The real machine's waits, kept to the microsecond as the Linux waiter
// keeps them.
class MicrosecondWaiter : public Waiter {
 public:
  explicit MicrosecondWaiter(VirtualHost& host) : host_(host) {}
  void Wait(double maxSeconds, bool watchSerial) override {
    host_.Wait(maxSeconds < 0 ? maxSeconds : std::ceil(maxSeconds * 1e6) / 1e6, watchSerial);
  }

 private:
  VirtualHost& host_;
};

struct SpeedCase {
  const char* Name;
  double Factor;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.Name << " (" << c.Factor << " times)"; }

class DemoClockRun : public ScenarioTest, public ::testing::WithParamInterface<SpeedCase> {};

// The time of day of each reading the run sent out, in seconds.
std::vector<int> ReadingSeconds(const TestLiveOutlets& live) {
  std::vector<int> seconds;
  for (const LiveEvent& e : live.Sent)
    if (e.Type == LiveEvent::Kind::Reading)
      seconds.push_back(e.Reading.Time.Hour * 3600 + e.Reading.Time.Minute * 60 + e.Reading.Time.Second);
  return seconds;
}

TEST_P(DemoClockRun, ReadingsKeepTheirIntervalWhileTheWorkTakesRealTime) {
  const double factor = GetParam().Factor;
  World w;
  DemoTime time(factor, [&w] { return w.host.Elapsed(); });
  DemoLocalClock clock(time);
  MicrosecondWaiter real(w.host);
  DemoWaiter waiter(real, time);
  // 20 ms a screen: a slow terminal, or a slow disk under the data file.
  SlowDisplay display(w.host, 0.020);
  SimSerialPort port(
      w.instrument, [&w, factor] { return w.host.Elapsed() * factor; }, '2');
  // The instrument's next character, on the host's absolute scale, a hair
  // late so that it has surely come when the host wakes.
  w.host.AddWakeSource([&w, &port, factor] {
    const double next = port.NextEventTime();
    if (std::isinf(next)) return next;
    return w.host.AbsoluteNow() + std::max(next - w.host.Elapsed() * factor, 0.0) / factor + 1e-6;
  });
  w.instrument.SetReadingDelay(0.5);
  TestLiveOutlets live;
  Platform platform{clock, w.host, waiter, display, w.host, port, w.files, w.shell, w.printer, &live};
  Context ctx(platform);
  AttachToolkit(ctx);
  ctx.GraphicsAdapter = GraphicsCard::Ega;
  ctx.graphics.SetModeFilter([](GraphicsMode) { return true; });
  for (const char* answer : {"DEMO", "1", "0", "SURV", "0"}) {
    w.host.Type(answer);
    w.host.PressEnter();
  }
  // Half an hour of the demonstration's time, as long as it lasts for real.
  w.host.LimitTimeTo(1800 / factor + 60);
  try {
    AutoSampleRun(ctx);
  } catch (const TimeLimitReached&) {
  }

  const std::vector<int> seconds = ReadingSeconds(live);
  ASSERT_GE(seconds.size(), 25u) << "the run went on taking readings";
  for (std::size_t i = 1; i < seconds.size(); ++i) {
    SCOPED_TRACE("reading " + std::to_string(i + 1));
    // On its schedule from the first reading, within a second: an
    // interval's work does not add up from one reading to the next.
    EXPECT_NEAR(seconds[i] - seconds[0], 60.0 * static_cast<double>(i), 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, DemoClockRun,
                         ::testing::Values(SpeedCase{"TheRealClock", 1}, SpeedCase{"TheDemonstrations", 60},
                                           SpeedCase{"TenTimesThat", 600}, SpeedCase{"Half", 1800},
                                           SpeedCase{"TheMost", 3600}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
