// The live outlets' test double: it records every message handed to it and
// hands out the problems a test puts in, as the outlets' threads would.
#pragma once

#include <string>
#include <vector>

#include "platform/live_outlets.h"

namespace vtx::test {

class TestLiveOutlets : public LiveOutlets {
 public:
  void Send(const LiveMessage& message) override { Sent.push_back(message); }
  std::vector<std::string> TakeProblems() override {
    std::vector<std::string> taken;
    taken.swap(Problems);
    return taken;
  }

  // The JSON of each message sent, in order.
  std::vector<std::string> Json() const {
    std::vector<std::string> lines;
    for (const LiveMessage& m : Sent) lines.push_back(m.Json);
    return lines;
  }

  std::vector<LiveMessage> Sent;
  std::vector<std::string> Problems;  // taken at the next TakeProblems
};

}  // namespace vtx::test
