/*
 * Builds each status from the public switches, stores the bytes it accepts and counts the calls
 * made to it.
 */
#include "tests/support/test_printer.h"

namespace vtx::test {

std::uint8_t TestPrinter::Status() {
  std::uint8_t s = 0;
  if (!Busy) s |= kNotBusy;
  if (!Deselected) s |= kSelected;
  if (OutOfPaper) s |= kOutOfPaper;
  return s;
}

void TestPrinter::Initialise() { ++initialised_; }

PrinterReply TestPrinter::SendByte(std::uint8_t byte) {
  ++offers_;
  const long index = static_cast<long>(bytes_.size());
  if (OnOffer) OnOffer(index);
  // A refused byte is not stored, so its index stays the same for the next offer. With
  // TimeOutAtByte 5 and TimeOutOffers 2, the sixth byte is refused twice and taken at the third
  // offer.
  if (TimeOutAtByte >= 0 && index >= TimeOutAtByte && (TimeOutOffers < 0 || refused_ < TimeOutOffers)) {
    ++refused_;
    return {false, static_cast<std::uint8_t>(Status() | kTimedOut), kNoError};
  }
  bytes_.push_back(static_cast<char>(byte));
  return {true, Status(), kNoError};
}

PrinterReply TestPrinter::Finish() {
  ++finished_;
  return {true, Status(), FinishError};
}

void TestPrinter::Abandon() { ++abandoned_; }

}  // namespace vtx::test
