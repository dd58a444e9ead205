// The GPS receiver's test double: the fix a test sets, or a queue of them
// handed out one per question, and how often it was asked, so that a test
// sees which question's answer a point was stored with.
#pragma once

#include <deque>
#include <optional>

#include "platform/gps/gps_receiver.h"

namespace vtx::test {

class FakeGps : public GpsReceiver {
 public:
  std::optional<GpsPosition> Position() override {
    ++Asked;
    if (Queued.empty()) return Fix;
    const std::optional<GpsPosition> next = Queued.front();
    Queued.pop_front();
    return next;
  }

  std::string Problem() override { return Why; }

  std::optional<GpsPosition> Fix;                   // the answer once the queue is empty
  std::string Why;                                  // the receiver's problem; empty for none
  std::deque<std::optional<GpsPosition>> Queued{};  // answers, one per question, first
  int Asked = 0;
};

}  // namespace vtx::test
