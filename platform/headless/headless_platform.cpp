// The absent services of the headless platform: every device is
// unavailable, and the one wait there is refuses to happen.
#include "platform/headless/headless_platform.h"

#include "platform/error_numbers.h"

namespace vtx {

HeadlessPlatform::HeadlessPlatform(Files& files)
    : platform_{clock_, keyboard_, waiter_, display_, tone_, serial_, files, shell_, printer_} {}

LocalTime HeadlessPlatform::VirtualClock::Now() {
  LocalTime t;
  // A day is never reached: the drawing delays are short.
  const double inDay = Seconds - 86400.0 * static_cast<int>(Seconds / 86400.0);
  t.Hour = static_cast<int>(inDay / 3600);
  t.Minute = static_cast<int>((inDay - t.Hour * 3600) / 60);
  t.Second = inDay - t.Hour * 3600 - t.Minute * 60;
  return t;
}

void HeadlessPlatform::NoWaiter::Wait(double maxSeconds, bool) {
  if (maxSeconds < 0) throw HeadlessWait();
  Clock.Seconds += maxSeconds;
}

ErrorNumber NoSerialPort::Open(char) { return kDeviceUnavailable; }
ErrorNumber NoSerialPort::Write(const std::string&) { return kDeviceUnavailable; }

ShellRun HeadlessPlatform::NoShell::Run(const std::string&) { return {"", false, kDeviceUnavailable}; }

PrinterReply HeadlessPlatform::NoPrinter::Finish() { return {true, kTimedOut, kDeviceUnavailable}; }

}  // namespace vtx
