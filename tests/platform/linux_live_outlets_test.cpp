// The outlets together on the real file system: a survey point goes to the
// stream as its own line among the readings and the alarm events, and the
// alarm command runs for the alarm events alone.
#include "platform/live/linux_live_outlets.h"

#include <gtest/gtest.h>

#include "tests/support/temp_directory.h"
#include "tests/support/watchdog.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

using test::ReadFileBytes;

TEST(LinuxLiveOutlets, ASurveyPointIsAStreamLineAndRunsNoAlarmCommand) {
  test::Watchdog watchdog(60);
  test::TempDirectory dir;
  LiveSettings settings;
  settings.StreamPath = "live.jsonl";
  settings.AlarmCommand = "printf '%s\\n' \"$VTX_EVENT\" >> ran";
  const LiveReading r{Level(0.062), {1, 2, 2027}, {10, 15, 5}, "mg/m3", LiveSource::Run, "RUN.001", 3600};
  SurveyPoint p;
  p.Date = r.Date;
  p.Time = r.Time;
  p.UtcOffsetSeconds = 3600;
  p.Value = r.Value;
  p.Unit = r.Unit;
  p.Location = "RUN.001";
  p.Source = SurveySource::Run;
  const LiveEvent reading{LiveEvent::Kind::Reading, 1, r};
  const LiveEvent point{LiveEvent::Kind::Survey, 2, {}, 0, p};
  const LiveEvent rise{LiveEvent::Kind::AlarmRise, 3, r, 0.05f};
  {
    LinuxLiveOutlets live(settings);
    live.Send(reading);
    live.Send(point);
    live.Send(rise);
    EXPECT_TRUE(live.End().empty());
  }
  EXPECT_EQ(ReadFileBytes("live.jsonl"),
            LiveEventJson(reading) + "\n" +
                R"({"seq":2,"survey":{"time":"2027-01-02T10:15:05+01:00","value":0.062,"unit":"mg/m3",)"
                R"("status":null,"location":"RUN.001","latitude":null,"longitude":null,"altitude_m":null,)"
                R"("horizontal_error_m":null,"fix":"none","source":"run"}})"
                "\n" +
                LiveEventJson(rise) + "\n");
  EXPECT_EQ(ReadFileBytes("ran"), "rise\n");
}

}  // namespace
}  // namespace vtx
