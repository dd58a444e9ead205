// The live outlets: every reading and alarm event, as it is taken, to a
// JSON-lines stream, an MQTT broker and an alarm command, each set by its
// own variable and off without it. Handing a message over never waits: the
// outlets write, publish and run commands away from the event pump, and
// what goes wrong there is collected for the screens to show.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vtx {

struct LiveMessage {
  enum class Kind { Reading, Alarm };
  Kind Type = Kind::Reading;
  std::string Json;  // one JSON object, no line end
  std::string Unit;  // the reading's unit, for the broker's sensor description
  // An alarm event's variables for the alarm command (empty for a reading).
  std::vector<std::pair<std::string, std::string>> Variables;
};

class LiveOutlets {
 public:
  virtual ~LiveOutlets() = default;
  // Hands the message to every outlet that is set, and returns at once.
  virtual void Send(const LiveMessage& message) = 0;
  // What to show now, one short line each (at most 78 characters, plain
  // ASCII): what failed or recovered since the last call, oldest first,
  // then every problem that still stands.
  virtual std::vector<std::string> TakeProblems() = 0;
};

}  // namespace vtx
