// The live outlets: every reading and alarm event, as it is taken, to a
// JSON-lines stream, an MQTT broker and an alarm command, each set by its
// own variable and off without it. Each outlet is handed the typed event
// and turns it into its own form. Handing an event over never waits: the
// outlets write, publish and run commands away from the event pump, and
// what goes wrong there is collected for the screens to show.
#pragma once

#include <string>
#include <vector>

#include "records/live_record.h"

namespace vtx {

class LiveOutlets {
 public:
  virtual ~LiveOutlets() = default;
  // Hands the event to every outlet that is set, and returns at once.
  virtual void Send(const LiveEvent& event) = 0;
  // What to show now, one short line each (at most 78 characters, plain
  // ASCII): what failed or recovered since the last call, oldest first,
  // then every problem that still stands.
  virtual std::vector<std::string> TakeProblems() = 0;
};

}  // namespace vtx
