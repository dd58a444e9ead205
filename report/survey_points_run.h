// vtx-report --survey: the survey file's points against an action level,
// the table by location as JSON on standard output and, with the plan of
// the positions, as a PDF. The report of data files hands its command line
// here when it names a survey.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "report/report_run.h"

namespace vtx {

class Files;

// True when the command line asks for the report of a survey (--survey
// among the options, before any "--").
bool AsksForSurveyReport(const std::vector<std::string>& args);

// Why the PDF may not go in place of the file of that name, or "" when it
// may: the report's one rule for its output, handed over by its caller.
using PdfOutputRule = std::string (*)(Files& files, const std::string& name);

// 0 when the report was made; 1 when the survey file could not be read,
// holds a line that is not a point or holds no point, or the report could
// not be written; 2 for a usage error, or points in more than one unit.
int RunSurveyReport(const std::vector<std::string>& args, Files& files, const ReportEnvironment& env,
                    PdfOutputRule outputProblem, std::ostream& out, std::ostream& err);

}  // namespace vtx
