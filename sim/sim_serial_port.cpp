/*
 * Hands bytes between a caller and a simulated instrument, with the injected clock deciding what
 * has arrived. Available and Read first collect everything sent up to now. Write is refused until
 * Open succeeds, and Close drops unread input.
 */
#include "sim/sim_serial_port.h"

#include <limits>

#include "platform/error_numbers.h"

namespace vtx {

ErrorNumber SimSerialPort::Open(char portDigit) {
  // Comes before the checks, so even a refused Open leaves the port closed.
  Close();
  if (portDigit != digit_ || !instrument_.Plugged()) return kDeviceUnavailable;
  // What the instrument sent while the port was closed is gone.
  instrument_.TakeOutput(now_());
  open_ = true;
  return kNoError;
}

void SimSerialPort::Close() {
  if (!open_) return;
  instrument_.TakeOutput(now_());
  input_.clear();
  open_ = false;
}

ErrorNumber SimSerialPort::Write(const std::string& bytes) {
  if (!open_) return kBadFileNumber;
  instrument_.Receive(bytes, now_());
  return kNoError;
}

void SimSerialPort::Collect() {
  if (open_) input_ += instrument_.TakeOutput(now_());
}

int SimSerialPort::Available() {
  Collect();
  return static_cast<int>(input_.size());
}

std::string SimSerialPort::Read(int count) {
  Collect();
  if (count <= 0) return {};
  // substr clamps: asked for 10 with 4 waiting, it returns 4 and erase removes just those.
  std::string out = input_.substr(0, static_cast<std::size_t>(count));
  input_.erase(0, out.size());
  return out;
}

double SimSerialPort::NextEventTime() const {
  if (!open_) return std::numeric_limits<double>::infinity();
  // Unread input is due at once, whatever the instrument sends next.
  if (!input_.empty()) return now_();
  return instrument_.NextOutputTime();
}

}  // namespace vtx
