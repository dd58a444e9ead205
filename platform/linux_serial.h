/*
 * A serial port that never opens: opening and writing return fixed nonzero codes, and reading
 * yields nothing.
 */
#pragma once
#include <functional>
#include <string>
#include "platform/platform.h"
namespace vtx {
std::string SerialDeviceFromEnvironment(char portDigit);
class LinuxSerialPort : public SerialPort {
 public:
  explicit LinuxSerialPort(std::function<std::string(char)> devicePath) : devicePath_(std::move(devicePath)) {}
  int Open(char) override { return 68; }
  void Close() override {}
  /* No open state is kept, so this stays false even after Open. */
  bool IsOpen() const override { return false; }
  int Write(const std::string&) override { return 52; }
  int Available() override { return 0; }
  std::string Read(int) override { return ""; }
 private:
  std::function<std::string(char)> devicePath_;
};
}
