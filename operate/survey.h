// Survey mode: a spot reading stored with the place the user names and the
// position the GPS gives, one line of the survey file; and every reading of
// a sampling run a point too, so that a walked run is a track. The points go
// to the live outlets as well. Outside survey mode nothing here is called.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/reading.h"
#include "records/survey_point.h"

namespace vtx {

struct Context;
class Files;

// Why the survey file cannot be used, for the start's message: one that
// cannot be read, or one that holds something else than survey points
// (never written to). None: it can be used (a file not there yet is made
// by the first point).
std::optional<std::string> SurveyFileProblem(Files& files, const std::string& name);

// The fix as the message line shows it: "GPS 51.50123 -0.12345 ±17 m" (the
// sign as the code page's byte), "GPS 51.50123 -0.12345" without an error
// estimate, "No GPS fix" without a position.
std::string FixText(const std::optional<GpsPosition>& position, bool withError = true);

// The GPS's position now; none without a GPS (outside survey mode) or a fix.
std::optional<GpsPosition> CurrentPosition(Context& ctx);

// A text of code-page-437 bytes, as a field holds it, in UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// The point of a reading, in the PC clock's zone now (the reading's own
// moment); the location in UTF-8.
SurveyPoint SurveyPointOf(Context& ctx, const Reading& reading, const std::string& unitsText,
                          const std::string& location, const std::optional<GpsPosition>& position, SurveySource source);

// Appends the point to the survey file as one synced line, the header with
// it in the same append when the file is new or empty. Empty when it is
// stored, else why not, as the message line says it; either way it stands
// as the survey's problem until an append works again.
std::string AppendSurveyPoint(Context& ctx, const SurveyPoint& point);

// The single sample's survey question, under its result line: the fix and
// "Location: " on the message line, in a field holding the last location.
// ENTER stores the point (and sends it to the live outlets); ESC stores
// nothing. The prompt box is erased either way, as after the key press.
void AskSurveyPoint(Context& ctx, const Reading& reading, const std::string& unitsText,
                    const std::optional<GpsPosition>& position);

}  // namespace vtx
