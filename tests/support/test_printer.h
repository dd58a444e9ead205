// The test double of the printer port: captures the byte stream, and can be
// busy, deselected, out of paper, refuse bytes as a time-out from a chosen
// byte on, or fail the printout at its end. It takes every byte at once
// otherwise and holds nothing, so the stream is what the printer got.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace vtx::test {

class TestPrinter : public PrinterPort {
 public:
  std::uint8_t Status() override;
  void Initialise() override;
  PrinterReply SendByte(std::uint8_t byte) override;
  PrinterReply Finish() override;
  void Abandon() override;

  // The status the printer reports.
  bool Busy = false;
  bool Deselected = false;
  bool OutOfPaper = false;
  // From the byte at this index of the stream (0-based) on, each offer is
  // refused with the time-out bit, TimeOutOffers times in all (-1: for
  // ever); -1 for no time-out.
  long TimeOutAtByte = -1;
  int TimeOutOffers = 1;
  // Finish reports this error number for the printout.
  ErrorNumber FinishError;
  // Called with the stream index of each byte offered, before it is taken.
  std::function<void(long index)> OnOffer;

  const std::string& Bytes() const { return bytes_; }
  int Offers() const { return offers_; }
  int Initialised() const { return initialised_; }
  int Finished() const { return finished_; }
  int Abandoned() const { return abandoned_; }

 private:
  std::string bytes_;
  int offers_ = 0;
  int refused_ = 0;
  int initialised_ = 0;
  int finished_ = 0;
  int abandoned_ = 0;
};

}  // namespace vtx::test
