#include "operate/alarm_check.h"

#include <algorithm>

#include "core/context.h"
#include "core/error_handler.h"
#include "link/replies.h"
#include "link/serial_link.h"
#include "operate/alarm_log.h"
#include "ui/sound.h"
#include "ui/toolkit.h"

namespace vtx {

double AlarmToneTicks(int sampleInterval) {
  // 18.2 ticks a second make 1092 a minute; counted whole, an hour is 65520
  // ticks and not the 65520.004 that single precision would make of it.
  return std::min(sampleInterval * 60 * 182 / 10, 65535);
}

void AppendAlarmLogLine(Context& ctx, const std::string& line) {
  Guarded(ctx, [&] { return AppendAlarmLog(ctx.platform.files, line); });
}

void CheckAlarm(Context& ctx, const RunSettings& s, RunState& run, float v, const std::string& field,
                const std::string& units, const std::string& timeText, const std::string& dateText) {
  if (v >= s.AlarmLevel && v < 54) {
    Delay(ctx, 0.17);
    SendCommand(ctx, std::string(1, static_cast<char>(AlarmOnCommand)));
    ctx.pump.EnableKey(scan::F5, true);
    Sound(ctx, 1500, AlarmToneTicks(s.SampleInterval));
    if (!run.AlarmState) AppendAlarmLogLine(ctx, AlarmLogLine(field, units, timeText, dateText, true, s.AlarmLevel));
    run.AlarmState = true;
  }
  if (run.AlarmState && v < s.AlarmLevel) {
    Sound(ctx, 1500, 0);
    Delay(ctx, 0.17);
    SendCommand(ctx, std::string(1, static_cast<char>(AlarmOffCommand)));
    ctx.pump.EnableKey(scan::F5, false);
    AppendAlarmLogLine(ctx, AlarmLogLine(field, units, timeText, dateText, false, s.AlarmLevel));
    run.AlarmState = false;
  }
}

}  // namespace vtx
