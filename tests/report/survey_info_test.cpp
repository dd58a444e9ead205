// The survey's details file and the shift table.
#include "report/survey_info.h"

#include <gtest/gtest.h>

namespace vtx {
namespace {

// Checks the parser of the details file and the writer of the shift table by their exact output.
// ParseSurveyInfo either yields entries, which SurveyInfoJson writes in file order, or a line
// number and a problem with no entries. The table test fills ShiftFigures by hand, so it needs no
// records or limits.
TEST(ReportSurveyInfo, KeysInTheOrderWrittenWithCommentsAndBlankLinesSkipped) {
  // Only the first = splits a line, so the calibration value keeps its own. A # starts a comment
  // only as the first character after blanks, so #12 stays a value. The CRLF ending is dropped,
  // and the last line needs no line end.
  const SurveyInfo info = ParseSurveyInfo(
      "# survey of the dental practice\n"
      "Worker = J. Müller\r\n"
      "\n"
      "   \t\n"
      "Location=Room 2, by the amalgam separator\n"
      "  # a comment after blanks\n"
      "Sample ID =  #12 \n"
      "Calibration before = 2026-06-22 zero 0.000, span 0.100 = 0.101\n"
      "Notes =");
  EXPECT_EQ(info.BadLine, 0) << info.Problem;
  EXPECT_EQ(SurveyInfoJson(info),
            R"({"Worker":"J. Müller","Location":"Room 2, by the amalgam separator","Sample ID":"#12",)"
            R"("Calibration before":"2026-06-22 zero 0.000, span 0.100 = 0.101","Notes":""})");
}

struct BadInfoCase {
  const char* Name;
  std::string Bytes;
  int Line;
  const char* Problem;
};
void PrintTo(const BadInfoCase& c, std::ostream* os) { *os << c.Name; }
class ReportBadSurveyInfo : public ::testing::TestWithParam<BadInfoCase> {};

// Good lines before the bad one are discarded too: Worker = A leaves no entry.
TEST_P(ReportBadSurveyInfo, IsRefusedNamingTheLine) {
  const SurveyInfo info = ParseSurveyInfo(GetParam().Bytes);
  EXPECT_EQ(info.BadLine, GetParam().Line);
  EXPECT_EQ(info.Problem, GetParam().Problem);
  EXPECT_TRUE(info.Entries.empty());
}

// Lines count from 1 and include comments, so the job line is number 3. Keys are compared after
// trimming, and comments must be UTF-8 as well.
INSTANTIATE_TEST_SUITE_P(Cases, ReportBadSurveyInfo,
                         ::testing::Values(BadInfoCase{"NoEquals", "Worker = A\n# note\nJob welder\n", 3,
                                                       "not Key = value"},
                                           BadInfoCase{"NoKey", "Worker = A\n = B\n", 2, "no key before ="},
                                           BadInfoCase{"KeyTwice", "Worker = A\nJob = B\nWorker  =  C\n", 3,
                                                       "the key Worker is given twice"},
                                           BadInfoCase{"Latin1", "Worker = A\nLocation = K\xF6ln\n", 2, "not UTF-8"},
                                           BadInfoCase{"Latin1InAComment", "# K\xF6ln\nWorker = A\n", 1, "not UTF-8"},
                                           BadInfoCase{"CutSequence", "Worker = \xC3", 1, "not UTF-8"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReportShiftTable, AHeaderAndARowAShiftWithEmptyFieldsForWhatThereIsNone) {
  // Times are seconds from 1970-01-01T00:00:00, so 8 * 3600 reads 08:00 on that day.
  ShiftFigures judged;
  judged.Start = 8 * 3600;
  judged.End = 16 * 3600;
  judged.SampledMinutes = 480;
  // Seven decimals, one more than the table writes: the row has 0.030062.
  judged.TwaShift = 0.0300625;
  judged.Max15MinAverage = 0.03;
  judged.StelExcursions = 0;
  judged.Peak = 0.03;
  judged.PeakTime = 8 * 3600 + 30;
  judged.MinutesAtOrAboveCeiling = 0;
  judged.MinutesAtOrAbove3xTwa = 0.5;
  judged.ReadingsAtOrAbove5xTwa = 0;
  judged.TwaVerdict = Verdict::Fail;
  judged.StelVerdict = judged.CeilingVerdict = judged.ExcursionVerdict = Verdict::Pass;
  // Fields left unset come out empty, whereas a count set to 0, as in the first row, is written 0.
  ShiftFigures bare;
  bare.Start = 86400 + 8 * 3600;
  bare.End = 86400 + 16 * 3600;
  EXPECT_EQ(ShiftTableCsv({judged, bare}),
            std::string(kShiftTableHeader) +
                "\r\n"
                "1970-01-01T08:00:00,1970-01-01T16:00:00,480,0.030062,0.03,0,,0.03,1970-01-01T08:00:30,0,0.5,0,"
                "fail,pass,pass,pass\r\n"
                "1970-01-02T08:00:00,1970-01-02T16:00:00,0,0,,,,,,,,,n/a,n/a,n/a,n/a\r\n");
}

}  // namespace
}  // namespace vtx
