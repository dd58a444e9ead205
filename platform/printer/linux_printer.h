// The printer port on Linux. VTX_PRINTER names where printouts go: a
// printer device (/dev/lp0, /dev/usb/lp0; status and reset by the lp
// driver's ioctls), a file (bytes appended; a named pipe as well), or
// "|command" (the whole printout is the input of one run of the command,
// away from the terminal). Without it, the first of /dev/lp0 and
// /dev/usb/lp0 that exists, else no printer (never ready). A pipe whose
// reader goes away ends the printout as one that did not get through. A
// file's readiness is tested by opening it, and that descriptor is the one
// the printout goes through, so a named pipe's reader sees one stream.
//
// Nothing blocks: the device is opened non-blocking and written
// non-blocking; bytes are held here (up to a few kilobytes) and handed on
// as the printer takes them. A byte that finds the holding full is refused,
// and the caller waits through the event pump before offering it again. A
// printer that takes nothing for the time-out period, or that the driver
// reports off line or out of paper, refuses with the time-out bit; a hung
// printer is so reported to the user, never waited on in a system call.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/files/linux_files.h"
#include "platform/platform.h"

namespace vtx {

struct PrinterTarget {
  enum class Kind { None, Device, File, Command };
  Kind Type = Kind::None;
  std::string Path;  // the device or file, or the command text
};

// What a VTX_PRINTER setting names (nullptr or empty: the default devices).
// exists tells whether a path exists; isCharDevice whether it is a
// character device (a device node is driven as a printer, anything else is
// a file).
PrinterTarget PrinterTargetFrom(const char* setting, const std::function<bool(const std::string&)>& exists,
                                const std::function<bool(const std::string&)>& isCharDevice);
PrinterTarget PrinterTargetFromEnvironment();
// What a setting names on this system (VTX_PRINTER's value, or the same
// given on the command line).
PrinterTarget PrinterTargetNamed(const char* setting);

// The status byte of the lp driver's status register (LPGETSTATUS): busy
// and acknowledge come inverted from the port, error active low. A USB
// printer class device reports no busy bit; it counts as not busy.
std::uint8_t PrinterStatusFromLp(int reg, bool usb);

// The lp driver's ioctls, replaced in tests.
class LpControl {
 public:
  virtual ~LpControl() = default;
  // The status register; false when the device gives none.
  virtual bool GetStatus(int fd, int& reg);
  virtual void Reset(int fd);
  // True for a USB printer class device (the usblp driver).
  virtual bool IsUsb(int fd);
};

class LinuxPrinterPort : public PrinterPort {
 public:
  // Seconds a printer may take nothing before a byte is refused with the
  // time-out bit.
  static constexpr double kTimeoutSeconds = 10;
  // Bytes held before the printer must take some.
  static constexpr std::size_t kHoldBytes = 4096;

  // control: the lp ioctls (nullptr: the real ones); now: monotonic seconds
  // (empty: the system's monotonic clock).
  explicit LinuxPrinterPort(PrinterTarget target, LpControl* control = nullptr, std::function<double()> now = {});
  ~LinuxPrinterPort() override;
  LinuxPrinterPort(const LinuxPrinterPort&) = delete;
  LinuxPrinterPort& operator=(const LinuxPrinterPort&) = delete;

  std::uint8_t Status() override;
  void Initialise() override;
  PrinterReply SendByte(std::uint8_t byte) override;
  PrinterReply Finish() override;
  void Abandon() override;

 protected:
  // Asked before each system call on a printer file (its open, each write,
  // its close), as the file service asks: an errno other than 0 fails the
  // call with it, so a test double can fail a printer file like any file.
  virtual int BeforeFileCall(FileCall call) { return 0; }
  // The most bytes one write to a printer file may move.
  virtual std::size_t FileWriteAllowance(std::size_t size) { return size; }

 private:
  int OpenFileCall();
  long FileWriteCall();
  int FileCloseCall(int fd);

  // Why the last attempt to hand bytes on made no progress.
  enum class Stall { None, Busy, Condition, OutOfPaper };

  bool OpenJob();
  void Drain();
  Stall WriteHeld();
  PrinterReply Refused();
  PrinterReply Taken() const;
  std::uint8_t DeviceStatus(int fd);
  void CloseJob();
  void StopCommand();

  PrinterTarget target_;
  LpControl ownControl_;
  LpControl& control_;
  std::function<double()> now_;
  int fd_ = -1;
  pid_t pid_ = -1;
  bool inputClosed_ = false;  // the command's input is closed, its end awaited
  std::string held_;
  ErrorNumber failed_;  // the error number of a printout that cannot get through
  Stall stall_ = Stall::None;
  double stallSince_ = -1;  // < 0: the printer is taking bytes
};

}  // namespace vtx
