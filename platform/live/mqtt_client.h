// The MQTT outlet, through libmosquitto, in a thread of its own: readings
// and alarm events with QoS 1 (the latest alarm event retained, so that the
// alarm's state is known to whoever comes later), the retained status
// "online" and "offline" naming this instance (and the broker's will for a
// program that dies), Home Assistant's discovery when asked for. It speaks
// MQTT 5 (3.1.1 to a broker that has only that) and subscribes only to its
// own status topic, at QoS 0, to see another instance online on its
// prefix: whatever else a broker sends ends the connection before it costs
// memory. Messages wait in memory while the broker is away (at least a
// week of one-minute readings with an alarm event for each) and go out in
// order once it is back, reconnecting with a back-off; a message leaves the
// memory only when the broker has acknowledged it, so each arrives at
// least once. Publish never waits: the event pump never meets the network.
// libmosquitto is loaded only when a broker is set.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/live/live_outlets.h"
#include "platform/live/live_settings.h"
#include "platform/live/outlet_thread.h"
#include "platform/libraries/shared_library.h"
#include "records/live_record.h"

namespace vtx {

// libmosquitto's functions that the client calls, resolved (and the
// library initialised) when first needed.
struct MosquittoFunctions;

class MosquittoLibrary : public LibraryFunctions<MosquittoFunctions> {
 public:
  static constexpr const char* kSoname = "libmosquitto.so.1";
  explicit MosquittoLibrary(const std::string& soname = kSoname);
  ~MosquittoLibrary();

  // The one the program uses.
  static MosquittoLibrary& Program();

  // Loads it and initialises it the first time.
  bool Load();

 private:
  std::once_flag initialised_;
};

// Loads the client library for VTX_MQTT; false with the reason, as a
// setting that cannot work is refused at start-up.
bool LoadMqttLibrary(std::string& problem, MosquittoLibrary& library = MosquittoLibrary::Program());

class MqttClient {
 public:
  static constexpr std::size_t kHeldMessages = 20160;
  // Messages published and not yet acknowledged, at most.
  static constexpr std::size_t kInFlight = 20;
  // The largest packet taken from a broker (said in MQTT 5's CONNECT).
  static constexpr std::size_t kMaxPacket = 4096;
  // The outlet's name among the problems.
  static constexpr const char* kOutlet = "MQTT";

  struct Timing {
    double FirstRetrySeconds = 1;     // after a failed or lost connection; doubled each time
    double LongestRetrySeconds = 30;  // up to this
    double EndSeconds = 3;            // at the end, for what is held and "offline"
    int KeepAliveSeconds = 30;
  };

  MqttClient(MqttSettings settings, std::shared_ptr<OutletProblems> problems);
  // A library that does not load is reported as the outlet's problem, and
  // the messages are then only held.
  MqttClient(MqttSettings settings, std::shared_ptr<OutletProblems> problems, Timing timing,
             MosquittoLibrary& library = MosquittoLibrary::Program());
  // Delivers what is held and "offline" for at most EndSeconds, then
  // leaves; what it could not deliver is counted among the problems.
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // A reading to PREFIX/reading, an alarm event to PREFIX/alarm, each as
  // its JSON object.
  void Publish(const LiveEvent& event);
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
