/*
 * Checks the box shown when the serial port does not answer, by running it on a scripted host and
 * reading back screen cells, colours and tones. Two ways of looking at the box are used: with no
 * key scripted the wait throws ScriptEnded and the drawn box stays to be read, and with a key
 * scripted an OnWait hook copies row 1 during the wait, before the box is taken down. The second
 * half checks the wording for each cause of a failed open through SerialOpenFailureText alone,
 * without a screen.
 */
#include "ui/no_response_box.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/world.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"

namespace vtx {
namespace {

using test::World;

TEST(NoResponseBox, WipesTheScreenShowsTheRedBoxBeepsAndWaitsForAKey) {
  for (char digit : {'1', '2'}) {
    SCOPED_TRACE(std::string("COM") + digit);
    World w;
    // The digit must reach the box text from the configuration, so two values are tried; a digit
    // fixed in the text would pass one round and fail the other.
    w.ctx.config.PortDigit = digit;
    PrintAt(w.ctx, Row(2), Column(1), "the caller's screen");
    EXPECT_THROW(ShowNoResponseBox(w.ctx), test::ScriptEnded);  // waits for the key
    // Columns 25 to 55 are 31 cells: two corners and 29 line pieces. The text rows below must fill
    // the same 31 cells, or the right border would be out of line.
    EXPECT_EQ(w.Row(10, 25, 55), "\xC9" + std::string(29, '\xCD') + "\xBB");
    EXPECT_EQ(w.Row(11, 25, 55), std::string("\xBA   No Response On ComPort #") + digit + " \xBA");
    EXPECT_EQ(w.Row(12, 25, 55), "\xBA   Serial Port Not Active    \xBA");
    EXPECT_EQ(w.Attr(11, 27), MakeAttribute(15, 4));
    EXPECT_EQ(w.Row(2), std::string(80, '\xB1'));  // the caller's screen was wiped
    EXPECT_NE(w.Row(25).find("Press Any Key To Continue"), std::string::npos);
    EXPECT_EQ(w.host.Tones().size(), 2u);  // the warning beep
  }
}

TEST(NoResponseBox, TheKeyErasesTheBox) {
  World w;
  w.host.Type("x");
  ShowNoResponseBox(w.ctx);
  EXPECT_FALSE(w.host.KeysLeft());
  // The box takes rows 10 to 13 and its shadow row 14, so five rows must be shade again across the
  // full width.
  for (int r = 10; r <= 14; ++r) EXPECT_EQ(w.Row(r), std::string(80, '\xB1')) << r;
}

// A port that cannot be opened, for the reason it is given.
class RefusingPort : public SerialPort {
 public:
  // Open always fails and IsOpen stays false, so the failure handed in here is the only thing that
  // differs from one RefusingPort to another.
  explicit RefusingPort(SerialOpenFailure failure) : failure_(std::move(failure)) {}
  ErrorNumber Open(char) override { return kDeviceUnavailable; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  ErrorNumber Write(const std::string&) override { return kBadFileNumber; }
  int Available() override { return 0; }
  std::string Read(int) override { return {}; }
  SerialOpenFailure LastOpenFailure() const override { return failure_; }

 private:
  SerialOpenFailure failure_;
};

TEST(NoResponseBox, TheAlertLineSaysWhyThePortWouldNotOpenUntilTheKey) {
  // The port is declared before the World that holds its address, so it is destroyed after it.
  RefusingPort port({SerialOpenFailure::Cause::PermissionDenied, "/dev/ttyUSB0", "dialout", false, "", ""});
  World w(&port);
  std::string alert;
  // The alert stands only during the wait. ShowNoResponseBox has put the title back by the time it
  // returns, so the row has to be copied from inside the wait.
  w.host.OnWait([&] { alert = w.Row(1); });
  w.host.Type("x");
  ShowNoResponseBox(w.ctx);
  EXPECT_NE(alert.find("/dev/ttyUSB0: permission denied (join group dialout, log in again)"), std::string::npos)
      << alert;
  EXPECT_EQ(w.Row(1).find("permission"), std::string::npos) << "the title line is back";
  EXPECT_NE(w.Row(1).find("Vantor Communications Interface Program"), std::string::npos);
}

// The counterpart of the alert test: with no failure to report, row 1 must still hold the title
// during the wait, not a blank or half-filled alert.
TEST(NoResponseBox, WithNoCauseToTellTheTitleLineStays) {
  World w;
  std::string title;
  w.host.OnWait([&] { title = w.Row(1); });
  w.host.Type("x");
  ShowNoResponseBox(w.ctx);
  EXPECT_NE(title.find("Vantor Communications Interface Program"), std::string::npos) << title;
}

struct CauseCase {
  const char* Name;
  SerialOpenFailure Failure;
  std::string Text;
};
void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.Name; }

class SerialCauseText : public ::testing::TestWithParam<CauseCase> {};

TEST_P(SerialCauseText, SaysTheCauseInOneAlertLine) {
  const std::string text = SerialOpenFailureText(GetParam().Failure);
  EXPECT_EQ(text, GetParam().Text);
  // The alert has one row of 80 columns, so a longer text could not be shown whole.
  EXPECT_LE(text.size(), 80u);
}

using Cause = SerialOpenFailure::Cause;
// The part after the last slash is 44 characters. With the colon, the blank and the 52-character
// permission text it would make 98, over the 80 limit, so the name is dropped and the cause stands
// alone.
const std::string kById = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
// The path gives way in two steps. The 48-character Prolific path would make a line of 91, but its
// 30-character name gives 73 and fits; only when the name is too long as well is it left out. The
// case names hold letters and digits only, so they serve as gtest names unchanged.
INSTANTIATE_TEST_SUITE_P(
    Causes, SerialCauseText,
    ::testing::Values(CauseCase{"Nothing", {}, ""},
                      CauseCase{"NoSuchDevice",
                                {Cause::NoSuchDevice, "/dev/ttyUSB0", "", false, "", ""},
                                "/dev/ttyUSB0: no such device (see ls /dev/serial/by-id)"},
                      CauseCase{"NotInTheGroup",
                                {Cause::PermissionDenied, "/dev/ttyS0", "dialout", false, "", ""},
                                "/dev/ttyS0: permission denied (join group dialout, log in again)"},
                      CauseCase{"InTheGroupSinceThisLogin",
                                {Cause::PermissionDenied, "/dev/ttyS0", "dialout", true, "", ""},
                                "/dev/ttyS0: permission denied (group dialout: log in again)"},
                      CauseCase{"BusyWithItsHolder",
                                {Cause::Busy, "/dev/ttyUSB0", "", false, "minicom (pid 4242)", ""},
                                "/dev/ttyUSB0: busy, held by minicom (pid 4242)"},
                      CauseCase{"BusyUntold",
                                {Cause::Busy, "/dev/ttyUSB0", "", false, "", ""},
                                "/dev/ttyUSB0: busy, held by another program"},
                      CauseCase{"ALongPathIsShortenedToItsName",
                                {Cause::NoSuchDevice, "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0", "", false, "",
                                 ""},
                                "usb-Prolific_PL2303-if00-port0: no such device (see ls /dev/serial/by-id)"},
                      CauseCase{"ALongNameIsLeftOut",
                                {Cause::PermissionDenied, kById, "dialout", false, "", ""},
                                "permission denied (join group dialout, log in again)"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
