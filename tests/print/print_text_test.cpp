// Paged text printing on the printer double: the pages the stream holds
// (header, rule, heading, rows, form feeds), ESC in the middle, a printer
// that is not ready, and device errors met while printing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "print/print_text.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"

namespace vtx {
namespace {

using namespace test;

const std::string kRule(78, '=');
const std::string kHeading = "   Date      Time      Reading";

std::string Row(int n) { return "row " + std::to_string(n); }

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// A page of the stream: its lines without their CR LF ends.
struct Page {
  std::vector<std::string> Lines;
  bool EndsCleanly = true;  // every line ended by CR LF
};

// Splits a printout at its form feeds; every page, the last one too, must
// end with one.
std::vector<Page> Pages(const std::string& stream, bool& endsWithFormFeed) {
  std::vector<Page> pages;
  endsWithFormFeed = !stream.empty() && stream.back() == '\f';
  std::size_t start = 0;
  while (start < stream.size()) {
    std::size_t ff = stream.find('\f', start);
    if (ff == std::string::npos) ff = stream.size();
    Page page;
    std::string body = stream.substr(start, ff - start);
    std::size_t pos = 0;
    while (pos < body.size()) {
      std::size_t end = body.find("\r\n", pos);
      if (end == std::string::npos) {
        page.EndsCleanly = false;
        page.Lines.push_back(body.substr(pos));
        break;
      }
      page.Lines.push_back(body.substr(pos, end - pos));
      pos = end + 2;
    }
    pages.push_back(page);
    start = ff + 1;
  }
  return pages;
}

std::string Header(const std::string& name12, int page) {
  return "  File Name: " + name12 + "  Page: " + std::to_string(page);
}

void Print(World& w, int count, const std::string& heading, const std::string& name = "TEST.001") {
  PrintText(w.ctx, count, Row, heading, name);
}

TEST(PrintText, NoLinesPrintsOnlyTheFormFeed) {
  World w;
  Print(w, 0, kHeading);
  EXPECT_EQ(w.printer.Bytes(), "\f");
  EXPECT_EQ(w.printer.Finished(), 1);
}

TEST(PrintText, HeaderPadsTheNameTo12AndThePageStartsWithRuleAndHeading) {
  World w;
  Print(w, 2, kHeading);
  EXPECT_EQ(w.printer.Bytes(),
            "  File Name: TEST.001      Page: 1\r\n" + kRule + "\r\n" + kHeading + "\r\nrow 1\r\nrow 2\r\n\f");
}

TEST(PrintText, ANameLongerThan12IsCutInTheHeader) {
  World w;
  Print(w, 1, kHeading, "LONGERNAME12.001");
  bool ff = false;
  auto pages = Pages(w.printer.Bytes(), ff);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Lines[0], Header("LONGERNAME12", 1));
}

TEST(PrintText, TheAlarmLogHeaderNamesAlarmLogWithoutAHeading) {
  World w;
  Print(w, 1, "", "TEST.001");
  EXPECT_EQ(w.printer.Bytes(), "  File Name: ALARM.LOG     Page: 1\r\n" + kRule + "\r\nrow 1\r\n\f");
}

struct PagingCase {
  const char* Name;
  bool Heading;
  int Lines;
  std::vector<int> RowsPerPage;
};

void PrintTo(const PagingCase& c, std::ostream* os) { *os << c.Name; }

class PrintTextPaging : public ::testing::TestWithParam<PagingCase> {};

// Each page: header, rule, the heading when there is one, then its rows in
// order; 58 lines at most; the pages numbered from 1.
TEST_P(PrintTextPaging, PagesHold55TableRowsOr56LogLines) {
  const PagingCase& c = GetParam();
  World w;
  Print(w, c.Lines, c.Heading ? kHeading : "");
  bool ff = false;
  auto pages = Pages(w.printer.Bytes(), ff);
  EXPECT_TRUE(ff);
  ASSERT_EQ(pages.size(), c.RowsPerPage.size());
  int next = 1;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const auto& lines = pages[p].Lines;
    EXPECT_TRUE(pages[p].EndsCleanly);
    EXPECT_LE(lines.size(), 58u);
    const std::size_t top = c.Heading ? 3 : 2;
    ASSERT_EQ(lines.size(), top + c.RowsPerPage[p]);
    EXPECT_EQ(lines[0], Header(c.Heading ? "TEST.001    " : "ALARM.LOG   ", static_cast<int>(p + 1)));
    EXPECT_EQ(lines[1], kRule);
    if (c.Heading) {
      EXPECT_EQ(lines[2], kHeading);
    }
    for (std::size_t i = top; i < lines.size(); ++i) EXPECT_EQ(lines[i], Row(next++));
  }
  EXPECT_EQ(next, c.Lines + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintTextPaging,
                         ::testing::Values(PagingCase{"TableOfOnePage", true, 55, {55}},
                                           PagingCase{"TableRow56StartsPage2", true, 56, {55, 1}},
                                           PagingCase{"TableOfThreePages", true, 120, {55, 55, 10}},
                                           PagingCase{"LogOfOnePage", false, 56, {56}},
                                           PagingCase{"LogLine57StartsPage2", false, 57, {56, 1}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ESC pressed as page 3 begins: that page gets its header and one row, the
// printer is reset, the message stays 2 seconds, and the page is ejected.
TEST(PrintText, EscDuringPage3StopsAfterTheLineInHandAndEjectsThePage) {
  World w;
  std::string page3Start;
  bool pressed = false;
  w.printer.OnOffer = [&](long) {
    const std::string& b = w.printer.Bytes();
    if (!pressed && std::count(b.begin(), b.end(), '\f') == 2) {
      w.host.PressEsc();
      pressed = true;
    }
  };
  std::set<std::string> messages;
  w.host.OnWait([&] { messages.insert(Trimmed(w.Row(25))); });
  const double start = w.host.Elapsed();
  Print(w, 200, kHeading);
  bool ff = false;
  auto pages = Pages(w.printer.Bytes(), ff);
  EXPECT_TRUE(ff);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2].Lines.size(), 4u);
  EXPECT_EQ(pages[2].Lines[0], Header("TEST.001    ", 3));
  EXPECT_EQ(pages[2].Lines[3], Row(111));
  EXPECT_EQ(w.printer.Initialised(), 1);
  EXPECT_TRUE(messages.count("Printing aborted at user request"));
  EXPECT_NEAR(w.host.Elapsed() - start, 2.0, 0.2);
  EXPECT_EQ(Trimmed(w.Row(25)), "");
}

struct NotReadyCase {
  const char* Name;
  bool Busy, Deselected;
};

void PrintTo(const NotReadyCase& c, std::ostream* os) { *os << c.Name; }

class PrintTextNotReady : public ::testing::TestWithParam<NotReadyCase> {};

TEST_P(PrintTextNotReady, ShowsPrinterNotReadyAndPrintsNothing) {
  World w;
  w.printer.Busy = GetParam().Busy;
  w.printer.Deselected = GetParam().Deselected;
  DrawBackgroundScreen(w.ctx);
  const std::string title = w.Row(1);
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(Trimmed(w.Row(1))); });
  w.host.PressEnter(1);
  Print(w, 10, kHeading);
  EXPECT_EQ(w.printer.Bytes(), "");
  EXPECT_EQ(w.printer.Offers(), 0);
  EXPECT_TRUE(alerts.count("Printer Not Ready")) << "alerts seen: " << alerts.size();
  EXPECT_FALSE(w.host.Tones().empty());  // the error beep
  EXPECT_FALSE(w.host.KeysLeft());
  EXPECT_EQ(w.Row(1), title);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintTextNotReady,
                         ::testing::Values(NotReadyCase{"Busy", true, false}, NotReadyCase{"OffLine", false, true},
                                           NotReadyCase{"BusyAndOffLine", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct DeviceErrorCase {
  const char* Name;
  bool OutOfPaper;
  const char* Message;
};

void PrintTo(const DeviceErrorCase& c, std::ostream* os) { *os << c.Name; }

class PrintTextDeviceError : public ::testing::TestWithParam<DeviceErrorCase> {};

// The error handler shows its message, waits for a key, and the same byte
// goes again: the stream is whole, as without the fault.
TEST_P(PrintTextDeviceError, ShowsTheMessageAndRetriesAfterAKey) {
  World clean;
  Print(clean, 30, kHeading);

  World w;
  w.printer.OutOfPaper = GetParam().OutOfPaper;
  w.printer.TimeOutAtByte = 100;
  w.printer.TimeOutOffers = 2;
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(Trimmed(w.Row(1))); });
  w.host.PressEnter(1);  // not before the alert: the polls after each line take waiting keys
  w.host.PressEnter(1);
  Print(w, 30, kHeading);
  EXPECT_EQ(w.printer.Bytes(), clean.printer.Bytes());
  EXPECT_TRUE(alerts.count(GetParam().Message));
  EXPECT_FALSE(w.host.KeysLeft());  // one key for each refusal
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintTextDeviceError,
    ::testing::Values(DeviceErrorCase{"TimeOut", false, "Device Timeout Error, Check for Proper Cabling"},
                      DeviceErrorCase{"OutOfPaper", true,
                                      "Out Of Paper, Please Put Paper In Printer And Turn On Printer"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A printout the port could not get through (a print command that failed)
// is reported, not taken for printed.
TEST(PrintText, APrintoutThatDidNotGetThroughIsReported) {
  World w;
  w.printer.FinishError = kDeviceIoError;
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(Trimmed(w.Row(1))); });
  w.host.PressEnter(1);  // after the printout, whose polls take waiting keys
  Print(w, 3, kHeading);
  EXPECT_TRUE(alerts.count("Printer Not Ready"));
  EXPECT_FALSE(w.host.KeysLeft());
}

}  // namespace
}  // namespace vtx
