#include "operate/live_out.h"

#include "core/clock.h"
#include "core/context.h"
#include "platform/live_outlets.h"
#include "records/value_field.h"
#include "ui/toolkit.h"

namespace vtx {

LiveReading LiveReadingOf(const Reading& reading, LiveSource source, const std::string& unitsText,
                          const std::string& file) {
  return {reading.Decoded.Value, reading.Date, reading.Time, LiveUnit(unitsText), source, file};
}

void SendLiveReading(Context& ctx, const LiveReading& reading) {
  LiveOutlets* live = ctx.platform.live;
  if (!live) return;
  live->Send({LiveMessage::Kind::Reading, LiveReadingJson(reading, ++ctx.LiveSeq), reading.Unit, {}});
  // A failure comes to light some time after the event that caused it (a
  // command runs on, a broker answers later): it is shown at the next
  // reading, the moment the user's eye is on the screen's news.
  const std::vector<std::string> problems = live->TakeProblems();
  if (!problems.empty()) ShowMessage(ctx, problems.back());
}

void SendLiveAlarm(Context& ctx, const LiveReading& reading, bool rise, float alarmLevel) {
  LiveOutlets* live = ctx.platform.live;
  if (!live) return;
  live->Send({LiveMessage::Kind::Alarm, LiveAlarmJson(reading, rise, alarmLevel, ++ctx.LiveSeq), reading.Unit,
              AlarmCommandVariables(reading, rise, alarmLevel)});
}

void SendLiveSample(Context& ctx, const std::string& field, const ClockReading& now, const std::string& unitsText) {
  if (!ctx.platform.live) return;
  SendLiveReading(ctx, LiveReadingOf({DecodeValueField(field), now.Date, now.Time}, LiveSource::Sample, unitsText, ""));
}

}  // namespace vtx
