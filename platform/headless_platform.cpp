// The absent services of the headless platform: every device is
// unavailable, and the one wait there is refuses to happen.
#include "platform/headless_platform.h"

#include "platform/error_numbers.h"

namespace vtx {

HeadlessPlatform::HeadlessPlatform(Files& files)
    : platform_{clock_, keyboard_, waiter_, display_, tone_, serial_, files, shell_, printer_} {}

int HeadlessPlatform::NoSerial::Open(char) { return kDeviceUnavailable; }
int HeadlessPlatform::NoSerial::Write(const std::string&) { return kDeviceUnavailable; }

ShellRun HeadlessPlatform::NoShell::Run(const std::string&) { return {"", false, kDeviceUnavailable}; }

PrinterReply HeadlessPlatform::NoPrinter::Finish() { return {true, kTimedOut, kDeviceUnavailable}; }

}  // namespace vtx
