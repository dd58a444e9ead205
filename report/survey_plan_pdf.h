// The survey report as a PDF, drawn with cairo as vector drawing with its
// text as text: a header (the file, the unit, the action level, the span,
// the program's version), the plan of the positions with its scale bar and
// north arrow, each point a dot coloured by its standing against the action
// level and labelled with its location, then the table of the locations and
// every point of each. No map is fetched: the plan is the positions alone.
// The bytes are made in memory; writing them is the caller's.
#pragma once

#include <string>
#include <vector>

#include "records/survey_point.h"
#include "report/report_pdf.h"
#include "report/survey_plan.h"
#include "report/survey_points.h"

namespace vtx {

struct SurveyReportContent {
  std::string SurveyName;  // the file, as named
  std::string Version;
  const std::vector<SurveyPoint>* Points = nullptr;  // one at least: a survey without a point has no report
  const SurveySummary* Summary = nullptr;            // of those points
};

// Where the plan went on the first page: its frame, and the scale and
// origin of its metres (Drawn false when no point had a fix).
struct PlanPlacement {
  PlanBox Frame;
  PlanFit Fit;
  bool Drawn = false;
  ScaleBar Bar;
  int LabelsLeftOut = 0;
};

struct SurveyPdfResult {
  std::string Bytes;
  std::string Problem;  // empty when the document was made
  PlanPlacement Plan;
  int Pages = 0;
};

SurveyPdfResult DrawSurveyPdf(const SurveyReportContent& content, Paper paper);

}  // namespace vtx
