// The report as a PDF, drawn with cairo as vector drawing with its text as
// text: a header (files, unit, span, the program's version, the survey's
// details as a table), the graph of the whole span on the stored graph's
// scale with every limit set as a labelled line of its own colour, the
// figures each with its definition, the shift table with its verdicts in
// words and colour, a graph per shift, the summary table, the alarm events
// of the span, the lines to sign, and page numbers. The bytes are made in
// memory; writing them is the caller's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/config_record.h"
#include "report/alarm_events.h"
#include "report/figures.h"
#include "report/report_text.h"
#include "report/shifts.h"

namespace vtx {

enum class Paper { A4, Letter };

struct PageSize {
  double Width = 0, Height = 0;  // points
};
PageSize PaperSize(Paper paper);

// The plot area of a graph, in points from its page's top left: the
// vertical axis at Left, the time axis at Top + Height.
struct GraphFrame {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// The inks of the limit lines and of the verdicts: each limit a colour of
// its own, apart from the curve's blue and from each other.
struct Ink {
  double R = 0, G = 0, B = 0;
};
inline constexpr Ink kLimitInk{0.85, 0.0, 0.0};   // --limit, the alarm rule's
inline constexpr Ink kTwaInk{0.93, 0.55, 0.0};    // orange
inline constexpr Ink kStelInk{0.0, 0.55, 0.45};   // teal
inline constexpr Ink kCeilingInk{0.8, 0.0, 0.6};  // magenta
inline constexpr Ink kFailInk{0.8, 0.0, 0.0};     // red
inline constexpr Ink kPassInk{0.0, 0.5, 0.0};     // green
inline constexpr Ink kNotApplicableInk{0.55, 0.55, 0.55};

// A graph per shift is drawn for a survey of 2 to this many shifts (a
// month of days); a longer one has its whole span's graph alone.
inline constexpr std::size_t kMostShiftGraphs = 31;

struct ReportContent {
  ReportHeader Header;
  std::string Version;
  InstrumentModel Model = InstrumentModel::MgM3_726;
  const Timeline* Line = nullptr;
  ExposureFigures Figures;
  int SummaryInterval = 15;
  std::vector<std::string> SummaryRows;
  // The alarm events of the span; without them, AlarmNote says why.
  std::vector<AlarmEvent> Alarms;
  std::string AlarmNote;
  // The survey's limits, its shifts and its details, when given.
  SurveyLimits Limits;
  std::vector<ShiftFigures> Shifts;
  std::vector<std::pair<std::string, std::string>> Info;
};

// A shift's graph: the page it stands on (from 1) and its plot area.
struct ShiftGraph {
  int Page = 0;
  GraphFrame Frame;
};

struct ReportPdfResult {
  std::string Bytes;
  std::string Problem;                  // empty when the document was made
  GraphFrame Graph;                     // the whole span's, on the first page
  std::vector<ShiftGraph> ShiftGraphs;  // in the shifts' order
  int Pages = 0;
};

ReportPdfResult DrawReportPdf(const ReportContent& content, Paper paper);

}  // namespace vtx
