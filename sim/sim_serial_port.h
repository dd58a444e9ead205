// The serial port of the in-process tests: a cable to a SimInstrument on the
// time base the harness gives it.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"
#include "sim/instrument.h"

namespace vtx {

class SimSerialPort : public SerialPort {
 public:
  // The instrument hangs on port digit portDigit; now gives the current time.
  SimSerialPort(SimInstrument& instrument, std::function<double()> now, char portDigit = '1')
      : instrument_(instrument), now_(std::move(now)), digit_(portDigit) {}

  ErrorNumber Open(char portDigit) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  ErrorNumber Write(const std::string& bytes) override;
  int Available() override;
  std::string Read(int count) override;

  // When the next character arrives while open; infinity when closed or idle.
  double NextEventTime() const;
  char PortDigit() const { return digit_; }
  void SetPortDigit(char digit) { digit_ = digit; }

 private:
  void Collect();  // moves what the instrument has sent by now into the input queue

  SimInstrument& instrument_;
  std::function<double()> now_;
  char digit_;
  bool open_ = false;
  std::string input_;  // arrived, not yet read
};

}  // namespace vtx
