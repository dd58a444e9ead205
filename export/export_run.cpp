// vtx-export: the options, reading each file whole through the file service
// (a special file is refused, never opened blocking), the rows written as
// they are made, one message per file that could not be exported, and the
// stored graph drawn straight to a PNG by the graph display's own code. A
// survey file is read and checked whole before a byte of it is written.
#include "export/export_run.h"

#include <cstdlib>
#include <optional>

#include "app/startup.h"
#include "core/config.h"
#include "core/context.h"
#include "data/graph_display.h"
#include "records/data_record.h"
#include "export/export_records.h"
#include "export/survey_export.h"
#include "platform/files/file_problem_text.h"
#include "platform/error_numbers.h"
#include "platform/screen/graphics_modes.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "print/graph_picture.h"
#include "ui/toolkit.h"
#include "platform/files/file_primitives.h"

namespace vtx {

namespace {

constexpr const char* kUsage =
    "usage: vtx-export [--json] [--alarms] FILE...\n"
    "       vtx-export --png FILE...\n"
    "       vtx-export --survey FILE [--json | --geojson]\n"
    "Writes VTX data files (with --alarms: alarm logs, ALARM.LOG when no FILE is\n"
    "named) to standard output as CSV, or as one JSON object a line with --json.\n"
    "--png draws the stored graph of each data file to FILE.png beside it.\n"
    "--survey writes the points of a survey file as CSV, as JSON lines with --json,\n"
    "or with --geojson as one GeoJSON FeatureCollection of the points with a fix.\n"
    "       vtx-export --help | --version\n"
    "Environment: VTX_ADAPTER (HGC, CGA, EGA or VGA) is the screen --png draws on.\n";

struct Options {
  bool Json = false, Alarms = false, Png = false, GeoJson = false;
  bool Help = false, Version = false;
  std::optional<std::string> Survey;
  std::vector<std::string> Names;
};

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  auto fail = [&](const std::string& message) {
    err << "vtx-export: " << message << "\n" << kUsage;
    return std::nullopt;
  };
  bool onlyNames = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!onlyNames && a == "--") onlyNames = true;
    else if (!onlyNames && (a == "--survey" || a.rfind("--survey=", 0) == 0)) {
      if (o.Survey) return fail("--survey names one survey file");
      if (a != "--survey") o.Survey = a.substr(9);
      else if (i + 1 < args.size()) o.Survey = args[++i];
      else return fail("--survey needs a file name");
      if (o.Survey->empty()) return fail("--survey needs a file name");
    } else if (!onlyNames && a == "--geojson") o.GeoJson = true;
    else if (!onlyNames && a == "--json") o.Json = true;
    else if (!onlyNames && a == "--alarms") o.Alarms = true;
    else if (!onlyNames && a == "--png") o.Png = true;
    else if (!onlyNames && (a == "--help" || a == "-h")) o.Help = true;
    else if (!onlyNames && a == "--version") o.Version = true;
    else if (!onlyNames && a.size() > 1 && a[0] == '-') {
      err << "vtx-export: unknown option " << a << "\n" << kUsage;
      return std::nullopt;
    } else o.Names.push_back(a);
  }
  if (o.Help || o.Version) return o;
  if (o.GeoJson && !o.Survey) return fail("--geojson writes survey files only, with --survey FILE");
  if (o.Survey) {
    if (o.Alarms || o.Png) return fail("--survey cannot go with --alarms or --png");
    if (o.Json && o.GeoJson) return fail("--json and --geojson are two forms: choose one");
    if (!o.Names.empty()) return fail("--survey exports its one file and takes no data file: " + o.Names.front());
    return o;
  }
  if (o.Png && (o.Json || o.Alarms)) {
    err << "vtx-export: --png draws data files only\n" << kUsage;
    return std::nullopt;
  }
  if (o.Alarms && o.Names.empty()) o.Names.push_back("ALARM.LOG");
  if (o.Names.empty()) {
    err << kUsage;
    return std::nullopt;
  }
  return o;
}

// The configuration the program itself loads, whatever the case of its name.
std::optional<std::string> ConfigBytes(Files& files) {
  const std::string name = FindFileName(files, kConfigFileName);
  std::string bytes;
  if (name.empty() || files.ReadWhole(name, bytes, kConfigSize)) return std::nullopt;
  return bytes;
}

// The stored graph on an adapter's screen, as the Files menu shows it and
// as P keeps it.
int DrawPng(const std::string& name, const std::string& bytes, Files& files, std::ostream& err) {
  HeadlessPlatform headless(files);
  Context ctx(headless.Services());
  LoadConfig(ctx);
  ctx.graphics.SetModeFilter(GraphicsModeFilter(std::getenv("VTX_ADAPTER"), true));
  DetectGraphicsAdapter(ctx);
  if (ctx.GraphicsAdapter == GraphicsCard::None) {
    err << "vtx-export: " << name << ": no graphics adapter to draw on (VTX_ADAPTER)\n";
    return 1;
  }
  // The set the Files menu loads: at most its capacity, the records past it
  // are never read, so the picture is the one vtx shows and prints under
  // the same name.
  DataSet set(FilesMenuCapacity);
  DecodeRecords(bytes, set);
  if (!DrawDataGraphScreen(ctx, set, name)) {
    err << "vtx-export: " << name << ": the graph screen cannot be set\n";
    return 1;
  }
  ClearMessageLine(ctx);  // as P leaves the screen
  if (const ErrorNumber error = SaveGraphPicture(ctx, name)) {
    err << "vtx-export: " << GraphPictureName(name) << ": cannot be written (error " << error.Value() << ")\n";
    return 1;
  }
  return 0;
}

// The survey file read and checked whole first: a GIS or a spreadsheet
// takes what it is given for the whole survey, so a file with a bad line
// gives nothing on standard output, only the line's number and its fault.
int ExportSurvey(const Options& o, Files& files, std::ostream& out, std::ostream& err) {
  const std::string& name = *o.Survey;
  std::string bytes;
  if (const ErrorNumber error = files.ReadWhole(name, bytes)) {
    err << "vtx-export: " << name << ": " << FileReadProblem(files, name, error) << "\n";
    return 1;
  }
  const SurveyFile survey = ParseSurveyFile(bytes);
  if (survey.Problem) {
    err << "vtx-export: " << name << ": line " << survey.Problem->Line << " " << survey.Problem->What
        << "; nothing exported\n";
    return 1;
  }
  std::size_t leftOut = 0;
  if (o.GeoJson) {
    out << SurveyGeoJson(survey.Points, leftOut);
  } else if (o.Json) {
    for (const SurveyPoint& point : survey.Points) out << SurveyJsonLine(point) << "\n";
  } else {
    out << SurveyCsvText(survey.Points);
  }
  out.flush();
  if (!out) {
    err << "vtx-export: standard output could not be written\n";
    return 1;
  }
  if (leftOut > 0)
    err << "vtx-export: " << name << ": " << leftOut << (leftOut == 1 ? " point" : " points")
        << " without a GPS fix left out of the GeoJSON\n";
  return 0;
}

}  // namespace

int RunExport(const std::vector<std::string>& args, Files& files, std::ostream& out, std::ostream& err) {
  const std::optional<Options> options = ParseOptions(args, err);
  if (!options) return 2;
  if (options->Help) {
    out << kUsage;
    return 0;
  }
  if (options->Version) {
    out << "vtx-export " << VTX_VERSION << "\n";
    return 0;
  }
  if (options->Survey) return ExportSurvey(*options, files, out, err);
  const std::string unit = UnitFromConfig(ConfigBytes(files));
  if (!options->Png && !options->Json) out << CsvHeader(options->Alarms) << "\n";
  int status = 0;
  for (const std::string& name : options->Names) {
    std::string bytes;
    if (const ErrorNumber error = files.ReadWhole(name, bytes)) {
      err << "vtx-export: " << name << ": " << FileReadProblem(files, name, error) << "\n";
      status = 1;
      continue;
    }
    if (options->Png) {
      if (bytes.size() % RecordBytes != 0)
        err << "vtx-export: " << name << ": damaged: the record at offset " << bytes.size() / RecordBytes * RecordBytes
            << " is cut short; the whole records are drawn\n";
      if (DrawPng(name, bytes.substr(0, bytes.size() / RecordBytes * RecordBytes), files, err) != 0 ||
          bytes.size() % RecordBytes != 0)
        status = 1;
      continue;
    }
    const ExportedFile exported = options->Alarms ? AlarmLogRows(name, bytes) : DataFileRows(name, bytes, unit);
    for (const ExportRow& row : exported.Rows)
      out << (options->Json ? JsonLine(row, options->Alarms) : CsvLine(row, options->Alarms)) << "\n";
    if (!exported.Problem.empty()) {
      err << "vtx-export: " << name << ": " << exported.Problem << "\n";
      status = 1;
    }
  }
  out.flush();
  if (!out) {
    err << "vtx-export: standard output could not be written\n";
    return 1;
  }
  return status;
}

}  // namespace vtx
