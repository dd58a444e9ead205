// Printing into the printer file (VTX_PRINTER naming a file) while the disk
// fails: its open as the printout is checked for readiness (the descriptor
// the printout then goes through), its write and its close, each failing with ENOSPC, EIO,
// EACCES or EROFS, and the write cut short on a disk that fills up. The
// printout is never taken for printed ("Printer Not Ready" after a key),
// what the file held before stays whole, and the program goes on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/printer/linux_printer.h"
#include "print/print_text.h"
#include "tests/support/world.h"
#include "ui/background_screen.h"
#include "ui/alert_display.h"
#include "ui/text_screen.h"

namespace vtx {
namespace {

using test::DiskFault;

// The Linux printer port on a file, with the faults of the file double.
class FaultyPrinterFile : public LinuxPrinterPort {
 public:
  FaultyPrinterFile(const std::string& path, std::function<double()> now)
      : LinuxPrinterPort({PrinterTarget::Kind::File, path}, nullptr, std::move(now)) {}
  test::FaultPlan faults;

 protected:
  int BeforeFileCall(FileCall call) override { return faults.Before(call); }
  std::size_t FileWriteAllowance(std::size_t size) override { return faults.Allowance(size); }
};

std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

class PrinterFileFault : public test::ScenarioTest, public ::testing::WithParamInterface<DiskFault> {};

// The calls: the readiness test opens the file (create 1) for the
// printout, which writes what is held (write 1; the printout is smaller
// than the holding) and closes it (close 1).
TEST_P(PrinterFileFault, IsNeverTakenForPrintedAndKeepsWhatTheFileHeld) {
  const DiskFault& fault = GetParam();
  const std::string earlier = "an earlier printout\r\n\f";
  WriteText("PRINTER.OUT", earlier);
  test::World w;
  FaultyPrinterFile printer("PRINTER.OUT", [&w] { return w.host.Elapsed(); });
  Platform platform{w.host, w.host, w.host, w.host, w.host, w.port, w.files, w.shell, printer};
  Context ctx(platform);
  AttachToolkit(ctx);
  DrawBackgroundScreen(ctx);
  std::set<std::string> alerts;
  w.host.OnWait([&] { alerts.insert(Trimmed(ctx.text.RowText(1, 1, 80))); });
  w.host.PressEnter(1);  // for the "Printer Not Ready" key wait
  printer.faults.Arm(fault);

  PrintText(
      ctx, 3, [](int n) { return "row " + std::to_string(n); }, "heading", "TEST.001");

  EXPECT_TRUE(printer.faults.Struck());
  EXPECT_TRUE(alerts.count("Printer Not Ready"));
  EXPECT_FALSE(w.host.KeysLeft()) << "the alert waited for its key";
  EXPECT_EQ(Trimmed(ctx.text.RowText(1, 1, 80)), "Vantor Communications Interface Program");
  const std::string after = ReadText("PRINTER.OUT");
  ASSERT_GE(after.size(), earlier.size());
  EXPECT_EQ(after.substr(0, earlier.size()), earlier);
  // Nothing is added unless some bytes went out before the fault (a short
  // write, or a close failing after the write).
  const bool someWritten = fault.Errno == 0 || fault.Call == FileCall::Close;
  EXPECT_EQ(after.size() > earlier.size(), someWritten);
  if (fault.Call == FileCall::Close) {
    EXPECT_EQ(after.substr(earlier.size(), 13), "  File Name: ");
  }
}

INSTANTIATE_TEST_SUITE_P(EachStep, PrinterFileFault,
                         ::testing::ValuesIn(test::EachStepWithEachErrno(
                             {{FileCall::Create, 1}, {FileCall::Write, 1}, {FileCall::Close, 1}})),
                         [](const auto& info) { return test::DiskFaultName(info.param); });

}  // namespace
}  // namespace vtx
