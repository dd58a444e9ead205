// A platform without a terminal, a serial line or a printer, for the
// companion commands that draw the program's screens straight to files: the
// files are real, the rest is absent. Time is virtual and a delay passes at
// once; a wait for a key, which no one could press, ends with an exception
// instead of hanging.
#pragma once

#include <stdexcept>

#include "platform/platform.h"
#include "platform/process/shell.h"

namespace vtx {

// Thrown when headless drawing waits for a key.
struct HeadlessWait : std::runtime_error {
  HeadlessWait() : std::runtime_error("a screen waited for input with no terminal") {}
};

// A serial port with nothing behind it: every open and send is refused as a
// device that is not there, and nothing ever arrives.
class NoSerialPort : public SerialPort {
 public:
  ErrorNumber Open(char) override;
  void Close() override {}
  bool IsOpen() const override { return false; }
  ErrorNumber Write(const std::string&) override;
  int Available() override { return 0; }
  std::string Read(int) override { return {}; }
};

class HeadlessPlatform {
 public:
  explicit HeadlessPlatform(Files& files);
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;
  Platform& Services() { return platform_; }

 private:
  // Noon of a fixed day, moved on by each wait.
  struct VirtualClock : Clock {
    double Seconds = 12 * 3600.0;
    LocalTime Now() override;
  } clock_;
  struct NoKeyboard : Keyboard {
    std::optional<Key> Read() override { return std::nullopt; }
  } keyboard_;
  struct NoWaiter : Waiter {
    explicit NoWaiter(VirtualClock& clock) : Clock(clock) {}
    void Wait(double maxSeconds, bool) override;
    VirtualClock& Clock;
  } waiter_{clock_};
  struct NoDisplay : Display {
    void Present(const DisplayGrid&) override {}
  } display_;
  struct NoTone : ToneOutput {
    void Start(int, double) override {}
    void Stop() override {}
  } tone_;
  NoSerialPort serial_;
  struct NoShell : Shell {
    ShellRun Run(const std::string&) override;
  } shell_;
  struct NoPrinter : PrinterPort {
    std::uint8_t Status() override { return kTimedOut; }
    void Initialise() override {}
    PrinterReply SendByte(std::uint8_t) override { return {false, kTimedOut, kNoError}; }
    PrinterReply Finish() override;
    void Abandon() override {}
  } printer_;
  Platform platform_;
};

}  // namespace vtx
