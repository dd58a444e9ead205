// The live outlets' test double: it records every event handed to it and
// hands out the problems a test puts in, as the outlets' threads would.
#pragma once

#include <string>
#include <vector>

#include "platform/live/live_outlets.h"
#include "records/live_record.h"

namespace vtx::test {

class TestLiveOutlets : public LiveOutlets {
 public:
  void Send(const LiveEvent& event) override { Sent.push_back(event); }
  std::vector<std::string> TakeProblems() override {
    std::vector<std::string> taken;
    taken.swap(Problems);
    return taken;
  }

  // The JSON object of each event sent, in order, as the stream and the
  // broker are given it.
  std::vector<std::string> Json() const {
    std::vector<std::string> lines;
    for (const LiveEvent& e : Sent) lines.push_back(LiveEventJson(e));
    return lines;
  }

  std::vector<LiveEvent> Sent;
  std::vector<std::string> Problems;  // taken at the next TakeProblems
};

}  // namespace vtx::test
