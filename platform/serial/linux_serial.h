// The serial port on Linux: a termios device named by VTX_COM1 / VTX_COM2,
// opened raw at 1200 baud, 8 data bits, no parity, 2 stop bits, no handshake,
// and held exclusively so two programs never talk to one instrument. A port
// that fails (a pulled adapter, a simulator that went away) stays open, so
// the sends report their errors, but is no longer watched by the waits; the
// next open of the port starts afresh. The program's own terminal is never
// taken as a port.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vtx {

// Looks up one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment, for the real program.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// The device for port digit '1' or '2': VTX_COM1 / VTX_COM2 when set and not
// empty, else /dev/ttyS0 / /dev/ttyS1. Empty for any other digit.
std::string SerialDevicePath(char portDigit, const EnvLookup& env);

// Puts a serial line (or either end of a pseudo-terminal) in the program's
// settings: raw 8N2 at 1200 baud, no flow control, reads that never block.
// Returns 0 or the errno of the failed call.
int ConfigureSerialLine(int fd);

// True when fd is the program's own terminal: the controlling terminal of
// its session under whatever name (/dev/tty, a symlink, the device itself),
// or the device its standard input, output or error is on. Devices are
// compared, not names.
bool IsOwnTerminal(int fd);

// What the system says of a device that open (or the lock) refused with
// errno err: the cause, the device's group and whether this user is in it,
// or the program that holds it.
SerialOpenFailure DescribeSerialOpenFailure(const std::string& device, int err);

// The name and pid of a process (not this one) that has the device open,
// as "name (pid N)"; empty when none is seen (another user's processes are
// hidden from us).
std::string DeviceHolder(const std::string& device);

class LinuxSerialPort : public SerialPort {
 public:
  explicit LinuxSerialPort(EnvLookup env = ProcessEnvironment) : env_(std::move(env)) {}
  ~LinuxSerialPort() override { Close(); }
  LinuxSerialPort(const LinuxSerialPort&) = delete;
  LinuxSerialPort& operator=(const LinuxSerialPort&) = delete;

  ErrorNumber Open(char portDigit) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  ErrorNumber Write(const std::string& bytes) override;
  int Available() override;
  std::string Read(int count) override;
  // -1 once the descriptor has failed: a hung-up device reports itself
  // ready on every poll, and watching it would turn each wait into a spin.
  int PollFd() const override { return failed_ ? -1 : fd_; }
  SerialOpenFailure LastOpenFailure() const override { return lastFailure_; }
  // The waiter saw the device hang up or fail.
  void StopWatching() { failed_ = fd_ >= 0; }

  // How long Write waits for a port that takes no more characters.
  void SetWriteTimeoutMs(int ms) { writeTimeoutMs_ = ms; }

 private:
  EnvLookup env_;
  int writeTimeoutMs_ = 2000;
  int fd_ = -1;
  bool exclusive_ = false;  // TIOCEXCL was set by us and must be undone
  bool failed_ = false;     // the descriptor hung up or failed since the open
  SerialOpenFailure lastFailure_;

  ErrorNumber Refused(const std::string& device, int err);
};

}  // namespace vtx
