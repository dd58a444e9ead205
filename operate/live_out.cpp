#include "operate/live_out.h"

#include "core/clock.h"
#include "core/context.h"
#include "platform/live/live_outlets.h"
#include "ui/toolkit.h"
#include "util/word_fit.h"

namespace vtx {

std::string ProblemLine(const std::vector<std::string>& problems) {
  if (problems.empty()) return {};
  // Each gets its share of the line, so that none is pushed off it.
  const std::string gap = " | ";
  const std::size_t share = (kProblemLineWidth - gap.size() * (problems.size() - 1)) / problems.size();
  std::string line;
  for (const std::string& p : problems) line += (line.empty() ? "" : gap) + FitToWidth(p, share);
  return line;
}

LiveReading LiveReadingOf(Context& ctx, const Reading& reading, LiveSource source, const std::string& unitsText,
                          const std::string& file) {
  // Taken as the reading arrives: the clock's zone now is the reading's.
  return {reading.Decoded.Value,
          reading.Date,
          reading.Time,
          LiveUnit(unitsText),
          source,
          file,
          ctx.platform.clock.Now().UtcOffsetSeconds};
}

void SendLiveReading(Context& ctx, const LiveReading& reading, const std::string& alsoStanding) {
  LiveOutlets* live = ctx.platform.live;
  if (!live && alsoStanding.empty()) return;
  if (live) live->Send({LiveEvent::Kind::Reading, ++ctx.LiveSeq, reading});
  // A failure comes to light some time after the event that caused it (a
  // command runs on, a broker answers later): it is shown at the next
  // reading, the moment the user's eye is on the screen's news, and one
  // that stands is shown again at every reading until it clears.
  ShowLiveProblems(ctx, alsoStanding);
}

void ShowLiveProblems(Context& ctx, const std::string& alsoStanding) {
  LiveOutlets* live = ctx.platform.live;
  std::vector<std::string> problems;
  if (live) problems = live->TakeProblems();
  if (!alsoStanding.empty()) problems.push_back(alsoStanding);
  const std::string line = ProblemLine(problems);
  if (!line.empty()) ShowMessage(ctx, line);
}

void SendLiveSurvey(Context& ctx, const SurveyPoint& point) {
  LiveOutlets* live = ctx.platform.live;
  if (!live) return;
  live->Send({LiveEvent::Kind::Survey, ++ctx.LiveSeq, {}, 0, point});
}

void SendLiveAlarm(Context& ctx, const LiveReading& reading, bool rise, float alarmLevel) {
  LiveOutlets* live = ctx.platform.live;
  if (!live) return;
  live->Send({rise ? LiveEvent::Kind::AlarmRise : LiveEvent::Kind::AlarmFall, ++ctx.LiveSeq, reading, alarmLevel});
}

void SendLiveSample(Context& ctx, const Reading& reading, const std::string& unitsText) {
  if (!ctx.platform.live) return;
  SendLiveReading(ctx, LiveReadingOf(ctx, reading, LiveSource::Sample, unitsText, ""));
}

}  // namespace vtx
