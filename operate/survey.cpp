#include "operate/survey.h"

#include <cstdio>
#include <initializer_list>

#include "core/context.h"
#include "core/keys.h"
#include "operate/live_out.h"
#include "platform/files/file_problem_text.h"
#include "platform/gps/gps_receiver.h"
#include "platform/screen/cell_screen.h"
#include "records/live_record.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "util/utf8.h"
#include "util/word_fit.h"

namespace vtx {

namespace {

// The code page's plus-minus sign.
constexpr char kPlusMinus = static_cast<char>(0xF1);

// The columns of the message line a text may fill.
constexpr std::size_t kMessageColumns = 79;

// How long "Stored" stands before the menu comes back, unless a key ends it.
constexpr double kStoredSeconds = 2;

// Enough of a file's start to tell its header.
std::size_t HeaderBytes() { return kSurveyHeader.size() + 2; }

std::string ShownName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WriteFailure(const std::string& file, const std::string& cause) {
  return FitToWidth("Error Writing File: " + ShownName(file) + ": " + cause, kMessageColumns - 1);
}

// What the start of the file says it is; the failure's words when it
// cannot be read. A file not there yet is empty.
std::optional<SurveyFileKind> KindOfFile(Files& files, const std::string& name, std::string& problem) {
  std::string start;
  const ErrorNumber error = files.ReadWhole(name, start, HeaderBytes());
  if (error == kFileNotFound) return SurveyFileKind::Empty;
  if (error) {
    problem = FileReadProblem(files, name, error);
    return std::nullopt;
  }
  return SurveyFileKindOf(start);
}

// The question on the message line: the fix, then "Location: " and room for
// the field after it; the fix is shortened where the line has no room.
std::string LocationPrompt(const std::optional<GpsPosition>& position) {
  for (const bool withError : {true, false})
    for (const char* gap : {"  ", " "}) {
      const std::string prompt = FixText(position, withError) + gap + "Location: ";
      if (prompt.size() + kSurveyLocationChars <= kMessageColumns) return prompt;
    }
  return FixText(position, false) + " Location: ";  // never reached: the shortest fits
}

// Pauses on a message until the time is up or a key comes, which it takes.
void PauseOnMessage(Context& ctx, double seconds) {
  SleepOrKey(ctx, seconds);
  ReadKeyNoWait(ctx);
}

}  // namespace

std::optional<std::string> SurveyFileProblem(Files& files, const std::string& name) {
  std::string problem;
  const std::optional<SurveyFileKind> kind = KindOfFile(files, name, problem);
  if (!kind) return "cannot read the survey file " + name + ": " + problem;
  if (*kind == SurveyFileKind::Foreign)
    return "the survey file " + name + " holds something else: its first line is not \"" + std::string(kSurveyHeader) +
           "\" (the file is left as it is)";
  return std::nullopt;
}

std::string FixText(const std::optional<GpsPosition>& position, bool withError) {
  if (!position) return "No GPS fix";
  char text[64];
  std::snprintf(text, sizeof text, "GPS %.5f %.5f", position->Latitude, position->Longitude);
  std::string fix = text;
  if (withError && position->HorizontalErrorM) {
    std::snprintf(text, sizeof text, " %c%.0f m", kPlusMinus, *position->HorizontalErrorM);
    fix += text;
  }
  return fix;
}

std::optional<GpsPosition> CurrentPosition(Context& ctx) {
  if (!ctx.platform.gps) return std::nullopt;
  return ctx.platform.gps->Position();
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) out += c;
    else AppendUtf8(out, Cp437ToUnicode(byte));
  }
  return out;
}

SurveyPoint SurveyPointOf(Context& ctx, const Reading& reading, const std::string& unitsText,
                          const std::string& location, const std::optional<GpsPosition>& position,
                          SurveySource source) {
  SurveyPoint point;
  point.Date = reading.Date;
  point.Time = reading.Time;
  // Taken as the reading arrives: the clock's zone now is the reading's.
  point.UtcOffsetSeconds = ctx.platform.clock.Now().UtcOffsetSeconds.value_or(0);
  point.Value = reading.Decoded.Value;
  point.Unit = LiveUnit(unitsText);
  point.Location = location;
  point.Position = position;
  point.Source = source;
  return point;
}

std::string AppendSurveyPoint(Context& ctx, const SurveyPoint& point) {
  Files& files = ctx.platform.files;
  const std::string& name = ctx.survey.File;
  std::string problem;
  // Asked at every point, not once at the start: a file removed meanwhile
  // is made again with its header, and one put in its place that holds
  // something else is not written to.
  const std::optional<SurveyFileKind> kind = KindOfFile(files, name, problem);
  if (kind == SurveyFileKind::Foreign) problem = "not a survey file";
  if (kind == SurveyFileKind::Empty || kind == SurveyFileKind::Survey) {
    const std::string line =
        (kind == SurveyFileKind::Empty ? SurveyHeaderLine() : std::string()) + SurveyCsvLine(point);
    if (const ErrorNumber error = files.AppendLine(name, line)) problem = FileWriteProblem(error);
  }
  ctx.survey.Problem = problem.empty() ? std::string() : WriteFailure(name, problem);
  return ctx.survey.Problem;
}

void AskSurveyPoint(Context& ctx, const Reading& reading, const std::string& unitsText,
                    const std::optional<GpsPosition>& position) {
  const std::string prompt = LocationPrompt(position);
  const std::string blanks(kSurveyLocationChars, ' ');
  ShowMessage(ctx, prompt + blanks);
  const Column fieldColumn =
      CentredColumn(static_cast<int>(prompt.size() + blanks.size())) + static_cast<int>(prompt.size());
  std::string held = ctx.survey.LastLocation;
  held.resize(kSurveyLocationChars, ' ');
  // TAB, up and down leave the one field for itself, as in an input box.
  EditedField edited{held, ExitKey::Tab};
  while (edited.Key != ExitKey::Enter && edited.Key != ExitKey::Esc) {
    Locate(ctx, Row(25), fieldColumn);
    edited = EditField(ctx, edited.Text, FieldChars::Printable);
  }
  if (edited.Key == ExitKey::Esc) {
    ClearMessageLine(ctx);
    ErasePromptBox(ctx);
    return;
  }
  std::string location = edited.Text;
  TrimText(location);
  ctx.survey.LastLocation = location;
  const SurveyPoint point =
      SurveyPointOf(ctx, reading, unitsText, Cp437ToUtf8(location), position, SurveySource::Sample);
  const std::string failure = AppendSurveyPoint(ctx, point);
  SendLiveSurvey(ctx, point);
  ErasePromptBox(ctx);
  if (failure.empty()) {
    std::string stored = location.empty() ? std::string("Stored") : "Stored: " + location;
    // A point without a position says why, where the cause is one the user
    // can mend (gpsd not there, its library missing).
    if (!position && ctx.platform.gps)
      if (const std::string why = ctx.platform.gps->Problem(); !why.empty())
        stored = FitToWidth(stored + " - no position: " + why, kMessageColumns - 1);
    ShowMessage(ctx, stored);
    PauseOnMessage(ctx, kStoredSeconds);
  } else {
    // Nothing else was lost: the sample is not asked for again, and the
    // failure stands until the user has seen it.
    ErrorBeep(ctx);
    ShowMessage(ctx, failure);
    WaitKey(ctx);
  }
  ClearMessageLine(ctx);
}

}  // namespace vtx
