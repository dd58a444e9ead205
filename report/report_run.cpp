// vtx-report: every data file is read whole through the file service (a
// special file is refused, never opened blocking, and one longer than any
// data file is refused by its length) before anything is worked out, so a
// report is made from all the files named or not at all.
// The PDF is put in place whole, and never over a file that is not a PDF:
// a slip of -o onto a data file cannot cost a reading.
#include "report/report_run.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <optional>

#include "platform/files/file_problem_text.h"
#include "platform/error_numbers.h"
#include "platform/platform.h"
#include "records/alarm_log_line.h"
#include "records/config_record.h"
#include "records/data_record.h"
#include "report/option_values.h"
#include "report/summary_rows.h"
#include "report/survey_info.h"
#include "report/survey_points_run.h"
#include "util/date_codec.h"
#include "platform/files/file_primitives.h"

namespace vtx {

namespace {

constexpr const char* kUsage =
    "usage: vtx-report [--limit L] [--interval N] [--paper a4|letter] [-o OUT.pdf] [--json] FILE...\n"
    "       [--twa L] [--stel L] [--ceiling L] [--standard acgih|niosh|cal-osha] [--shift HH:MM+H]\n"
    "       [--info FILE] [--csv FILE]\n"
    "       vtx-report --survey FILE --action-level L [--paper a4|letter] [-o OUT.pdf] [--json]\n";

constexpr const char* kHelp =
    "Works out what the readings of VTX data files mean against a limit (the\n"
    "time-weighted averages, the peak, the highest 15-minute average, the time at\n"
    "or above the limit) and makes a PDF report with the graph of the span, the\n"
    "summary table and the alarm events of ALARM.LOG.\n"
    "\n"
    "  --limit L        the exposure limit, in the unit of the data (CONFIG.DAT)\n"
    "  --interval N     the summary table's interval, 1 to 60 minutes (15)\n"
    "  --paper a4|letter  the paper (without it: the locale's, LC_PAPER)\n"
    "  -o OUT.pdf       the PDF (without it: the first FILE's name and .pdf;\n"
    "                   with --json and without -o no PDF is made)\n"
    "  --json           the figures as one JSON object on standard output\n"
    "  --twa L          the shift's time-weighted average limit, in the unit of the data\n"
    "  --stel L         the 15-minute limit\n"
    "  --ceiling L      the ceiling\n"
    "  --standard NAME  the limits of acgih, niosh or cal-osha for mercury vapour in\n"
    "                   mg/m3 (each overridden by its own option; check the limits\n"
    "                   in force where the survey is made)\n"
    "  --shift HH:MM+H  shifts start each day at HH:MM and last H hours, 1 to 24\n"
    "                   (00:00+24, the calendar day)\n"
    "  --info FILE      the survey's details, lines Key = value\n"
    "  --csv FILE       the table of the shifts, for a spreadsheet\n"
    "  --survey FILE    a survey file's points against --action-level L instead\n"
    "                   (vtx-report --survey FILE --help tells more)\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read, was empty or damaged,\n"
    "two records of one moment disagree, or the report could not be written,\n"
    "2 a usage error. See vtx-report(1).\n";

struct Options {
  bool Json = false;
  bool Help = false, Version = false;
  std::optional<double> Limit;
  SurveyLimits Survey;  // the limits given, the standard's filled in
  int Interval = 15;
  std::optional<Paper> PaperChoice;
  std::string Output;
  std::string InfoName, CsvName;
  std::vector<std::string> Names;
};

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  auto fail = [&](const std::string& message) {
    err << "vtx-report: " << message << "\n" << kUsage;
    return std::nullopt;
  };
  bool onlyNames = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (onlyNames || a.size() < 2 || a[0] != '-') {
      o.Names.push_back(a);
      continue;
    }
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
    // An option with a value: "--limit .05" or "--limit=.05".
    const OptionWord word = SplitOptionWord(a);
    const std::string& name = word.Name;
    std::string value = word.Value.value_or("");
    if (name != "--limit" && name != "--interval" && name != "--paper" && name != "-o" && name != "--output" &&
        name != "--twa" && name != "--stel" && name != "--ceiling" && name != "--standard" && name != "--shift" &&
        name != "--info" && name != "--csv")
      return fail("unknown option " + a);
    if (!word.Value) {
      if (i + 1 >= args.size()) return fail(name + " needs a value");
      value = args[++i];
    }
    if (name == "--limit") {
      o.Limit = PositiveNumber(value);
      if (!o.Limit) return fail("--limit must be a number above 0 in the unit of the data, such as .05: " + value);
    } else if (name == "--twa" || name == "--stel" || name == "--ceiling") {
      const std::optional<double> limit = PositiveNumber(value);
      if (!limit) return fail(name + " must be a number above 0 in the unit of the data, such as .05: " + value);
      (name == "--twa" ? o.Survey.Twa : name == "--stel" ? o.Survey.Stel : o.Survey.Ceiling) = limit;
    } else if (name == "--standard") {
      o.Survey.Named = ParseStandard(Lowered(value));
      if (!o.Survey.Named) return fail("--standard must be acgih, niosh or cal-osha: " + value);
    } else if (name == "--shift") {
      o.Survey.Shift = ParseShift(value);
      if (!o.Survey.Shift)
        return fail("--shift must be HH:MM+H, the start of each day's shift and its whole hours, 1 to 24: " + value);
    } else if (name == "--info" || name == "--csv") {
      if (value.empty()) return fail(name + " needs a file name");
      (name == "--info" ? o.InfoName : o.CsvName) = value;
    } else if (name == "--interval") {
      const std::optional<int> minutes = WholeNumber(value);
      if (!minutes || *minutes < 1 || *minutes > 60)
        return fail("--interval must be a whole number of minutes from 1 to 60: " + value);
      o.Interval = *minutes;
    } else if (name == "--paper") {
      o.PaperChoice = PaperNamed(value);
      if (!o.PaperChoice) return fail("--paper must be a4 or letter: " + value);
    } else {
      if (value.empty()) return fail(name + " needs a file name");
      o.Output = value;
    }
  }
  if (o.Help || o.Version) return o;
  if (o.Names.empty()) return fail("no data file named");
  if (o.Survey.Named) {
    // A limit given by its own option stands over the standard's.
    const StandardLimits& named = LimitsOf(*o.Survey.Named);
    if (!o.Survey.Twa) o.Survey.Twa = named.Twa;
    if (!o.Survey.Stel) o.Survey.Stel = named.Stel;
    if (!o.Survey.Ceiling) o.Survey.Ceiling = named.Ceiling;
    // The shift's average is its exposure over its own hours: over the
    // calendar day it would be a third of the 8-hour figure the limit is for.
    if (!o.Survey.Shift)
      return fail(std::string("--standard ") + named.Name + " needs the shift, such as --shift 08:00+" +
                  std::to_string(named.Hours));
  }
  return o;
}

// The instrument of CONFIG.DAT, found as the program finds it whatever the
// case of its name; the program's default without one that passes its test.
InstrumentModel ConfiguredModel(Files& files) {
  const std::string name = FindFileName(files, kConfigFileName);
  std::string bytes;
  if (name.empty() || files.ReadWhole(name, bytes, kConfigSize)) return ConfigRecord{}.Instrument;
  return ConfigRecordFromFile(bytes).value_or(ConfigRecord{}).Instrument;
}

// The events of the span for the PDF, or a note of why there are none.
void ReadAlarms(Files& files, const Timeline& line, ReportContent& content, std::ostream& err, int& status) {
  const std::string name = FindFileName(files, AlarmLogName);
  if (name.empty()) {
    content.AlarmNote = "There is no ALARM.LOG in this folder.";
    return;
  }
  std::string bytes;
  if (const ErrorNumber error = files.ReadWhole(name, bytes)) {
    const std::string problem = FileReadProblem(files, name, error);
    content.AlarmNote = name + " could not be read (" + problem + "): its events are not shown.";
    err << "vtx-report: " << name << ": " << problem << "; the report shows no alarm events\n";
    status = 1;
    return;
  }
  const AlarmEvents log = ReadAlarmEvents(bytes);
  content.Alarms = EventsInSpan(log, line.First(), line.End());
  if (content.Alarms.empty()) content.AlarmNote = "No alarm event of " + name + " falls in the span.";
  if (log.OtherLines > 0)
    content.AlarmNote += (content.AlarmNote.empty() ? "" : " ") + std::to_string(log.OtherLines) + " line" +
                         (log.OtherLines == 1 ? " of it is" : "s of it are") + " not an alarm line.";
}

// The largest data file the program or the logger writes: a sampling run's
// file of 1500 records (a logger's data set holds at most 1022). vtx itself
// reads no more of a file than this.
constexpr std::uint64_t kLargestDataFile = static_cast<std::uint64_t>(SampleRunCapacity) * RecordBytes;

std::string TooLarge(std::uint64_t size) {
  return "damaged: its length, " + std::to_string(size) + " bytes, is more than any data file holds (" +
         std::to_string(kLargestDataFile) + " bytes, " + std::to_string(SampleRunCapacity) + " records); not read";
}

// A data file's records, or nothing when it could not be read, is empty or
// is damaged (the message said). The length is judged before a byte is
// read, and no more than the largest data file is ever read.
std::optional<DataSet> ReadDataFile(Files& files, const std::string& name, std::ostream& err) {
  auto problem = [&](const std::string& text) {
    err << "vtx-report: " << name << ": " << text << "\n";
    return std::nullopt;
  };
  FileStatus status;
  if (!files.Stat(name, status) && status.Type == FileStatus::Kind::Regular && status.Size > kLargestDataFile)
    return problem(TooLarge(status.Size));
  std::string bytes;
  if (const ErrorNumber error = files.ReadWhole(name, bytes, kLargestDataFile + 1))
    return problem(FileReadProblem(files, name, error));
  if (bytes.size() > kLargestDataFile) return problem(TooLarge(bytes.size()));  // it grew meanwhile
  if (bytes.empty()) return problem("empty: it holds no record");
  if (bytes.size() % RecordBytes != 0)
    return problem("damaged: its length, " + std::to_string(bytes.size()) + " bytes, is not a multiple of " +
                   std::to_string(RecordBytes) + "; the record at offset " +
                   std::to_string(bytes.size() / RecordBytes * RecordBytes) + " is cut short");
  DataSet set(static_cast<int>(bytes.size() / RecordBytes));
  DecodeRecords(bytes, set);
  if (const int n = FirstImpossibleRecord(set); n > 0) {
    const DataRecord& r = set.Records[static_cast<std::size_t>(n)];
    return problem("damaged: the record at offset " + std::to_string((n - 1) * RecordBytes) +
                   " has a date or time that does not exist (stored as " + FormatDate(RecordDate(r)) + " " +
                   FormatTime(RecordTime(r)) + ")");
  }
  return set;
}

std::string StoredText(const DataRecord& record) {
  const Level level = StoredLevel(record);
  return level.IsStatus() ? "status " + std::to_string(static_cast<int>(level.Value())) : FixedNumber(level.Value(), 3);
}

// Two records of one moment with different readings, with the files and
// the offsets where they stand.
std::string ConflictText(const RecordConflict& c, const std::vector<std::string>& names) {
  const std::string& first = names[static_cast<std::size_t>(c.FirstSet)];
  const std::string& second = names[static_cast<std::size_t>(c.SecondSet)];
  auto at = [](const DataRecord& r, int record) {
    return StoredText(r) + " at offset " + std::to_string((record - 1) * RecordBytes);
  };
  std::string text = c.FirstSet == c.SecondSet ? first + ": conflict: two records"
                                               : first + " and " + second + ": conflict: both hold a record";
  text += " of " + IsoTime(c.Time) + " with different readings (" + at(c.First, c.FirstRecord);
  text += c.FirstSet == c.SecondSet ? ", " : " in " + first + ", ";
  text += at(c.Second, c.SecondRecord) + (c.FirstSet == c.SecondSet ? "" : " in " + second) + ")";
  return text;
}

// The shift table goes in place of a file only when that file is one
// already: --csv onto a data file cannot cost a reading either.
std::string CsvProblem(Files& files, const std::string& name) {
  FileStatus status;
  if (files.Stat(name, status)) return "";
  if (status.Type != FileStatus::Kind::Regular) return "exists and is not a regular file; not replaced";
  const std::string header = kShiftTableHeader;
  std::string head;
  if (files.ReadWhole(name, head, header.size())) return "exists and cannot be read; not replaced";
  if (head != header && !head.empty()) return "exists and is not a table of shifts; not replaced";
  return "";
}

// The PDF goes in place of a file only when that file is a PDF already.
std::string OutputProblem(Files& files, const std::string& name) {
  FileStatus status;
  if (files.Stat(name, status)) return "";
  if (status.Type != FileStatus::Kind::Regular) return "exists and is not a regular file; not replaced";
  std::string head;
  if (files.ReadWhole(name, head, 5)) return "exists and cannot be read; not replaced";
  if (head != "%PDF-" && !head.empty()) return "exists and is not a PDF; not replaced";
  return "";
}

}  // namespace

int RunReport(const std::vector<std::string>& args, Files& files, const ReportEnvironment& env, std::ostream& out,
              std::ostream& err) {
  if (AsksForSurveyReport(args)) return RunSurveyReport(args, files, env, OutputProblem, out, err);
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

  SurveyInfo info;
  if (!options->InfoName.empty()) {
    std::string bytes;
    if (const ErrorNumber error = files.ReadWhole(options->InfoName, bytes)) {
      err << "vtx-report: " << options->InfoName << ": " << FileReadProblem(files, options->InfoName, error)
          << "; no report made\n";
      return 1;
    }
    info = ParseSurveyInfo(bytes);
    if (info.BadLine > 0) {
      err << "vtx-report: " << options->InfoName << ": line " << info.BadLine << ": " << info.Problem
          << "; no report made\n";
      return 2;
    }
  }

  // Every file first: a report holds all of them or is not made.
  std::vector<DataSet> sets;
  bool whole = true;
  for (const std::string& name : options->Names) {
    std::optional<DataSet> set = ReadDataFile(files, name, err);
    if (!set) {
      whole = false;
      continue;
    }
    sets.push_back(std::move(*set));
  }
  if (!whole) {
    err << "vtx-report: no report made\n";
    return 1;
  }
  const Timeline line = MakeTimeline(sets);
  sets.clear();
  sets.shrink_to_fit();
  if (line.Conflict) {
    err << "vtx-report: " << ConflictText(*line.Conflict, options->Names) << "; no report made\n";
    return 1;
  }
  if (line.Records.empty()) {
    err << "vtx-report: the files hold no record; no report made\n";
    return 1;
  }

  ReportContent content;
  content.Model = ConfiguredModel(files);
  content.Header.Files = options->Names;
  content.Header.Unit = UnitsWithoutBlanks(UnitsTextFor(content.Model));
  content.Version = env.Version;
  content.Line = &line;
  if (options->Survey.Named && content.Header.Unit != "mg/m3") {
    err << "vtx-report: --standard " << LimitsOf(*options->Survey.Named).Name
        << " gives its limits in mg/m3 and the data are in " << content.Header.Unit
        << "; give the limits with --twa, --stel and --ceiling\n";
    return 2;
  }
  content.Figures = ComputeFigures(line, options->Limit);
  const std::vector<ShiftFigures> shifts = ComputeShifts(line, options->Survey);
  content.SummaryInterval = options->Interval;

  int status = 0;
  if (options->Json) {
    out << FiguresJson(content.Header, line, content.Figures,
                       SurveyJsonMembers(options->Survey, shifts) +
                           ",\"info\":" + (options->InfoName.empty() ? std::string("null") : SurveyInfoJson(info)))
        << "\n";
    out.flush();
    if (!out) {
      err << "vtx-report: standard output could not be written\n";
      status = 1;
    }
  }
  if (!options->CsvName.empty()) {
    const std::string& name = options->CsvName;
    if (const std::string problem = CsvProblem(files, name); !problem.empty()) {
      err << "vtx-report: " << name << ": " << problem << "\n";
      return 1;
    }
    if (const ReplaceResult written = files.ReplaceWhole(name, ShiftTableCsv(shifts)); written.Error) {
      err << "vtx-report: " << name << ": cannot be written (" << FileWriteProblem(written.Error) << ")\n";
      return 1;
    }
  }
  if (options->Json && options->Output.empty()) return status;

  const std::string output = options->Output.empty() ? options->Names.front() + ".pdf" : options->Output;
  if (const std::string problem = OutputProblem(files, output); !problem.empty()) {
    err << "vtx-report: " << output << ": " << problem << "\n";
    return 1;
  }
  content.SummaryRows = SummaryRows(line, options->Interval);
  content.Limits = options->Survey;
  content.Shifts = shifts;
  content.Info = info.Entries;
  ReadAlarms(files, line, content, err, status);
  const ReportPdfResult pdf = DrawReportPdf(content, options->PaperChoice.value_or(env.LocalePaper));
  if (!pdf.Problem.empty()) {
    err << "vtx-report: " << output << ": the PDF could not be made (" << pdf.Problem << ")\n";
    return 1;
  }
  if (const ReplaceResult written = files.ReplaceWhole(output, pdf.Bytes); written.Error) {
    err << "vtx-report: " << output << ": cannot be written (" << FileWriteProblem(written.Error) << ")\n";
    return 1;
  }
  return status;
}

}  // namespace vtx
