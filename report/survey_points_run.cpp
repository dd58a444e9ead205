// The survey file is read and checked whole before anything is worked out:
// a report holds every point or is not made. The PDF goes in place whole,
// by the report's own rule, never over a file that is not a PDF.
#include "report/survey_points_run.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/error_numbers.h"
#include "platform/files/file_problem_text.h"
#include "platform/platform.h"
#include "report/option_values.h"
#include "report/survey_plan_pdf.h"
#include "report/survey_points.h"

namespace vtx {

namespace {

constexpr const char* kUsage =
    "usage: vtx-report --survey FILE --action-level L [--paper a4|letter] [-o OUT.pdf] [--json]\n";

constexpr const char* kHelp =
    "Holds the points of a VTX survey file against an action level: the points\n"
    "grouped by location in the order they first come, each location with its\n"
    "readings, the highest, the mean and its verdict (exceeds: a reading at or\n"
    "above the level), and a plan of the positions in metres east and north of\n"
    "the first point with a fix, each point coloured by its reading.\n"
    "\n"
    "  --survey FILE    the survey file (the CSV vtx writes in survey mode)\n"
    "  --action-level L the level, in the unit of the survey's readings, such as .025\n"
    "  --paper a4|letter  the paper (without it: the locale's, LC_PAPER)\n"
    "  -o OUT.pdf       the PDF (without it: FILE's name and .pdf;\n"
    "                   with --json and without -o no PDF is made)\n"
    "  --json           the table as one JSON object on standard output\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be read, holds a line that is no\n"
    "survey point or no point at all, or the report could not be written,\n"
    "2 a usage error or points in more than one unit. See vtx-report(1).\n";

// The options of the report of data files, which mean nothing to a survey.
constexpr const char* kDataFileOptions[] = {"--limit",    "--interval", "--twa",  "--stel", "--ceiling",
                                            "--standard", "--shift",    "--info", "--csv"};

// ActionLevel and PaperChoice are empty until given, which tells a missing option from a set one;
// an empty Output means no -o.
struct Options {
  bool Json = false, Help = false, Version = false;
  std::string Survey;
  std::optional<double> ActionLevel;
  std::optional<Paper> PaperChoice;
  std::string Output;
};

// Gives none once a usage error has been told on err, which RunSurveyReport turns into exit status
// 2. The arguments are read in order and the first error ends the reading.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  auto fail = [&](const std::string& message) {
    err << "vtx-report: " << message << "\n" << kUsage;
    return std::nullopt;
  };
  bool onlyNames = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--" every word is a file name, and so is a lone "-" or an empty word; a survey report
    // takes none of them.
    if (onlyNames || a.size() < 2 || a[0] != '-')
      return fail("--survey reports its one file and takes no data file: " + a);
    if (a == "--") {
      onlyNames = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      o.Help = true;
      continue;
    }
    if (a == "--version") {
      o.Version = true;
      continue;
    }
    if (a == "--json") {
      o.Json = true;
      continue;
    }
    // The value may be joined to the name or follow as the next argument. Value is empty in the
    // second case, which is not the same as a joined value of no characters.
    const OptionWord word = SplitOptionWord(a);
    const std::string& name = word.Name;
    std::string value = word.Value.value_or("");
    for (const char* data : kDataFileOptions)
      if (name == data) return fail(name + " belongs to the report of data files, not to --survey");
    if (name != "--survey" && name != "--action-level" && name != "--paper" && name != "-o" && name != "--output")
      return fail("unknown option " + a);
    if (!word.Value) {
      if (i + 1 >= args.size()) return fail(name + " needs a value");
      // The next argument is taken whatever it looks like: in "--survey --json" the file is named
      // "--json".
      value = args[++i];
    }
    if (name == "--survey") {
      // An empty Survey stands for not yet given, which is why an empty name is refused below. The
      // other options may come again, and the last one holds.
      if (!o.Survey.empty()) return fail("--survey names one survey file");
      if (value.empty()) return fail("--survey needs a file name");
      o.Survey = value;
    } else if (name == "--action-level") {
      o.ActionLevel = PositiveNumber(value);
      if (!o.ActionLevel)
        return fail("--action-level must be a number above 0 in the unit of the survey, such as .025: " + value);
    } else if (name == "--paper") {
      o.PaperChoice = PaperNamed(value);
      if (!o.PaperChoice) return fail("--paper must be a4 or letter: " + value);
    } else {
      if (value.empty()) return fail(name + " needs a file name");
      o.Output = value;
    }
  }
  // Leaves before the action level is asked for, so --help works alone. An error elsewhere in the
  // arguments has already been reported by then.
  if (o.Help || o.Version) return o;
  if (!o.ActionLevel)
    return fail("--survey needs --action-level L, the level each location is held against, in the survey's unit");
  return o;
}

// Three units A, B and C give "A, B and C"; two give "A and B".
std::string UnitsText(const std::vector<std::string>& units) {
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i)
    text += (i == 0 ? "" : i + 1 == units.size() ? " and " : ", ") + (units[i].empty() ? "no unit" : units[i]);
  return text;
}

}  // namespace

bool AsksForSurveyReport(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    // rfind from position 0 can match at the start alone, so this is a test for the prefix. Words
    // after "--" are file names and do not count.
    if (a == "--survey" || a.rfind("--survey=", 0) == 0) return true;
  }
  return false;
}

int RunSurveyReport(const std::vector<std::string>& args, Files& files, const ReportEnvironment& env,
                    PdfOutputRule outputProblem, std::ostream& out, std::ostream& err) {
  const std::optional<Options> options = ParseOptions(args, err);
  if (!options) return 2;
  if (options->Help) {
    out << kUsage << kHelp;
    return 0;
  }
  if (options->Version) {
    out << "vtx-report " << env.Version << "\n";
    return 0;
  }
  const std::string& name = options->Survey;
  std::string bytes;
  // A zero ErrorNumber is success, so the branch is taken on failure.
  if (const ErrorNumber error = files.ReadWhole(name, bytes)) {
    err << "vtx-report: " << name << ": " << FileReadProblem(files, name, error) << "; no report made\n";
    return 1;
  }
  const SurveyFile survey = ParseSurveyFile(bytes);
  bytes.clear();
  // Asked before the test for no points, so a file with a bad line is told by that line, even when
  // no point was read.
  if (survey.Problem) {
    err << "vtx-report: " << name << ": line " << survey.Problem->Line << " " << survey.Problem->What
        << "; no report made\n";
    return 1;
  }
  if (survey.Points.empty()) {
    err << "vtx-report: " << name << ": holds no point; no report made\n";
    return 1;
  }
  // One action level is a level in one unit.
  if (const std::vector<std::string> units = SurveyUnits(survey.Points); units.size() > 1) {
    err << "vtx-report: " << name << ": the points are in " << UnitsText(units)
        << ", and one action level holds for one unit; no report made\n";
    return 2;
  }
  const SurveySummary summary = SummariseSurvey(survey.Points, *options->ActionLevel);

  // Keeps a failure of the JSON output while the PDF asked for with -o is still made, so the exit
  // status is 1 even when the PDF succeeds.
  int status = 0;
  if (options->Json) {
    out << SurveySummaryJson(name, survey.Points, summary) << "\n";
    // The text may still sit in the stream's buffer; flushing brings a write error out before the
    // stream is tested.
    out.flush();
    if (!out) {
      err << "vtx-report: standard output could not be written\n";
      status = 1;
    }
    // With --json and no -o the table is all that was asked for.
    if (options->Output.empty()) return status;
  }

  // The ending is added, not exchanged: walk.csv gives walk.csv.pdf.
  const std::string output = options->Output.empty() ? name + ".pdf" : options->Output;
  // Asked before anything is drawn, so an output that is refused costs no drawing and leaves the
  // file there as it was.
  if (const std::string problem = outputProblem(files, output); !problem.empty()) {
    err << "vtx-report: " << output << ": " << problem << "\n";
    return 1;
  }
  // The content points at survey.Points and summary, which live in this function until the drawing
  // is done. The locale's paper stands in when --paper was not given.
  const SurveyPdfResult pdf =
      DrawSurveyPdf({name, env.Version, &survey.Points, &summary}, options->PaperChoice.value_or(env.LocalePaper));
  if (!pdf.Problem.empty()) {
    err << "vtx-report: " << output << ": the PDF could not be made (" << pdf.Problem << ")\n";
    return 1;
  }
  // Reached only with a finished document, so a failure in the drawing leaves the output file
  // untouched.
  if (const ReplaceResult written = files.ReplaceWhole(output, pdf.Bytes); written.Error) {
    err << "vtx-report: " << output << ": cannot be written (" << FileWriteProblem(written.Error) << ")\n";
    return 1;
  }
  return status;
}

}  // namespace vtx
