// The MQTT outlet, through libmosquitto, in a thread of its own: readings
// and alarm events with QoS 1, the retained "online" and "offline" (and the
// broker's will for a program that dies), Home Assistant's discovery when
// asked for. Messages wait in memory while the broker is away (at least a
// week of one-minute readings with an alarm event for each) and go out in
// order once it is back, reconnecting with a back-off; a message leaves the
// memory only when the broker has acknowledged it, so each arrives at
// least once. Publish never waits: the event pump never meets the network.
#pragma once

#include <cstddef>
#include <memory>
#include <thread>

#include "platform/live_outlets.h"
#include "platform/live_settings.h"
#include "platform/outlet_thread.h"

namespace vtx {

class MqttClient {
 public:
  static constexpr std::size_t kHeldMessages = 20160;
  // Messages published and not yet acknowledged, at most.
  static constexpr std::size_t kInFlight = 20;

  struct Timing {
    double FirstRetrySeconds = 1;     // after a failed or lost connection; doubled each time
    double LongestRetrySeconds = 30;  // up to this
    double EndSeconds = 3;            // at the end, for what is held and "offline"
    int KeepAliveSeconds = 30;
  };

  MqttClient(MqttSettings settings, std::shared_ptr<OutletProblems> problems);
  MqttClient(MqttSettings settings, std::shared_ptr<OutletProblems> problems, Timing timing);
  // Delivers what is held and "offline" for at most EndSeconds, then leaves.
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // A reading to PREFIX/reading, an alarm event to PREFIX/alarm.
  void Publish(const LiveMessage& message);
  // The messages not yet acknowledged by the broker.
  std::size_t Held() const;
  // Waits up to seconds until nothing is held; true when nothing is.
  bool WaitUntilDelivered(double seconds) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace vtx
