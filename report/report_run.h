// The vtx-report command: its options, the data files, CONFIG.DAT and
// ALARM.LOG read through the file service, the figures on standard output
// as JSON, the PDF put in place whole, and the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "report/report_pdf.h"

namespace vtx {

class Files;

struct ReportEnvironment {
  Paper LocalePaper = Paper::A4;  // the paper of the locale, for a run without --paper
  std::string Version;            // the program's version
};

// 0 when the report was made; 1 when a file could not be read, was empty
// or damaged, two records of one moment disagree, or the report could not
// be written; 2 for a usage error.
int RunReport(const std::vector<std::string>& args, Files& files, const ReportEnvironment& env, std::ostream& out,
              std::ostream& err);

}  // namespace vtx
