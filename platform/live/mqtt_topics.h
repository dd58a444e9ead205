// The broker's side of the live data: the topics under the prefix, the
// status that names the instance, and the retained configuration messages
// by which Home Assistant finds a sensor of the readings (with their unit)
// and a binary sensor of the alarm.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/live_record.h"

namespace vtx {

std::string ReadingTopic(const std::string& prefix);  // PREFIX/reading
std::string AlarmTopic(const std::string& prefix);    // PREFIX/alarm
std::string StatusTopic(const std::string& prefix);   // PREFIX/status
std::string SurveyTopic(const std::string& prefix);   // PREFIX/survey
// The topic of an event of this kind: a reading's, the alarm's for a rise
// and a fall, the survey's for a survey point.
std::string EventTopic(const std::string& prefix, LiveEvent::Kind kind);

// {"state":"online","instance":"HOST:PID"}, or "offline".
std::string StatusPayload(bool online, const std::string& instance);

struct StatusSeen {
  bool Online = false;
  std::string Instance;  // empty for a status that names none
};
// A status as StatusPayload makes it, or a bare "online" or "offline";
// nullopt for anything else.
std::optional<StatusSeen> ReadStatusPayload(const std::string& payload);

struct MqttDiscovery {
  std::string Topic;
  std::string Payload;
};

// The unit as Home Assistant writes it: "mg/m3" is "mg/m³".
std::string HomeAssistantUnit(const std::string& unit);

// The two configuration messages, for a sensor whose readings are in unit.
// Their object ids come from the prefix, one id for one prefix, so two
// programs under two prefixes are two devices.
std::vector<MqttDiscovery> HomeAssistantDiscovery(const std::string& prefix, const std::string& unit);

}  // namespace vtx
