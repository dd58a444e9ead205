#include "operate/alarm_check.h"

#include <algorithm>

#include "core/context.h"
#include "core/error_handler.h"
#include "operate/instrument_commands.h"
#include "operate/alarm_log.h"
#include "operate/live_out.h"
#include "records/alarm_step.h"
#include "ui/sound.h"
#include "ui/toolkit.h"
#include "util/date_codec.h"

namespace vtx {

double AlarmToneTicks(int sampleInterval) {
  // 18.2 ticks a second make 1092 a minute; counted whole, an hour is 65520
  // ticks and not the 65520.004 that single precision would make of it.
  return std::min(sampleInterval * 60 * 182 / 10, 65535);
}

void AppendAlarmLogLine(Context& ctx, const std::string& line) {
  Guarded(ctx, [&] { return AppendAlarmLog(ctx.platform.files, line); });
}

namespace {

std::string LogLine(const RunSettings& s, const Reading& r, bool above) {
  return AlarmLogLine(r.Decoded.Field, s.UnitsText, FormatTime(r.Time), FormatDate(r.Date), above, s.AlarmLevel);
}

}  // namespace

void CheckAlarm(Context& ctx, const RunSettings& s, RunState& run, const Reading& reading) {
  const AlarmChange change = AlarmStep(run.AlarmState, reading.Decoded.Value, s.AlarmLevel);
  // Every reading above keeps the instrument's alarm and the tone going;
  // only the rise is logged.
  if (change.Above) {
    Delay(ctx, 0.17);
    SendCommand(ctx, Command::AlarmOn);
    ctx.pump.EnableKey(scan::F5, true);
    Sound(ctx, 1500, AlarmToneTicks(s.SampleInterval));
    if (change.Rise) {
      AppendAlarmLogLine(ctx, LogLine(s, reading, true));
      SendLiveAlarm(ctx, LiveReadingOf(ctx, reading, LiveSource::Run, s.UnitsText, run.FileName), true, s.AlarmLevel);
    }
  }
  if (change.Fall) {
    Sound(ctx, 1500, 0);
    Delay(ctx, 0.17);
    SendCommand(ctx, Command::AlarmOff);
    ctx.pump.EnableKey(scan::F5, false);
    AppendAlarmLogLine(ctx, LogLine(s, reading, false));
    SendLiveAlarm(ctx, LiveReadingOf(ctx, reading, LiveSource::Run, s.UnitsText, run.FileName), false, s.AlarmLevel);
  }
  run.AlarmState = change.InAlarm;
}

}  // namespace vtx
