// The screens' side of the live outlets: the reading and the alarm event
// where each is taken, numbered within the run of the program and handed
// to the outlets; and what the outlets could not do, on the message line.
// Without an outlet nothing here does anything.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/live_record.h"
#include "records/reading.h"
#include "records/survey_point.h"

namespace vtx {

struct Context;

// The message line's room for what the outlets could not do.
constexpr std::size_t kProblemLineWidth = 78;

// The outlets' problems on one line: the only one whole, or several side by
// side, each shortened at a word to its share.
std::string ProblemLine(const std::vector<std::string>& problems);

// A reading as the sampling run and the single sample take it, with the
// PC clock's zone at that moment.
LiveReading LiveReadingOf(Context& ctx, const Reading& reading, LiveSource source, const std::string& unitsText,
                          const std::string& file);

// The reading to the outlets; then what they could not do since the last
// reading, and what they still cannot, on the message line, where it
// stands until the screen's next message. A problem of the screen's own
// that stands as theirs do (a survey point not stored), when not empty,
// stands beside them, outlets or none.
void SendLiveReading(Context& ctx, const LiveReading& reading, const std::string& alsoStanding = "");
// What the outlets could not do and still cannot, and the screen's own
// standing problem, on the message line; for a screen drawn afresh after a
// reading.
void ShowLiveProblems(Context& ctx, const std::string& alsoStanding = "");
// A survey point to the outlets (the alarm command takes no notice of it).
void SendLiveSurvey(Context& ctx, const SurveyPoint& point);
// An alarm rise or fall to the outlets, the alarm command with it.
void SendLiveAlarm(Context& ctx, const LiveReading& reading, bool rise, float alarmLevel);

// The single sample: the reading just received, at the moment it is shown.
void SendLiveSample(Context& ctx, const Reading& reading, const std::string& unitsText);

}  // namespace vtx
