// The report as a PDF, drawn with cairo as vector drawing with its text as
// text: a header (files, unit, span, the program's version), the graph of
// the whole span on the stored graph's scale with the limit as a line, the
// figures each with its definition, the summary table, the alarm events of
// the span, and page numbers. The bytes are made in memory; writing them is
// the caller's.
#pragma once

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

// The plot area of the graph on the first page, in points from the page's
// top left: the vertical axis at Left, the time axis at Top + Height.
struct GraphFrame {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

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

struct ReportPdfResult {
  std::string Bytes;
  std::string Problem;  // empty when the document was made
  GraphFrame Graph;
  int Pages = 0;
};

ReportPdfResult DrawReportPdf(const ReportContent& content, Paper paper);

}  // namespace vtx
