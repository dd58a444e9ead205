/*
 * Builds the topic names under a prefix and, from those same names, the JSON messages by which
 * Home Assistant sets up its sensors. No state is kept, so equal arguments give equal topics and
 * ids.
 */
#include "platform/mqtt_topics.h"

#include "util/json_text.h"

namespace vtx {

namespace {

// Home Assistant's ids take letters, digits, _ and - only.
std::string NodeId(const std::string& prefix) {
  // Each byte outside the plain set becomes an underscore, so "lab/hg-1" gives "vtx_lab_hg-1"; an
  // empty prefix gives just "vtx_".
  std::string id = "vtx_";
  for (char c : prefix) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    id += plain ? c : '_';
  }
  return id;
}

}  // namespace

std::string ReadingTopic(const std::string& prefix) { return prefix + "/reading"; }
std::string AlarmTopic(const std::string& prefix) { return prefix + "/alarm"; }
std::string StatusTopic(const std::string& prefix) { return prefix + "/status"; }

std::vector<MqttDiscovery> HomeAssistantDiscovery(const std::string& prefix, const std::string& unit) {
  const std::string id = NodeId(prefix);
  // Begins with a comma and leaves the object open, since each payload appends it after its own
  // members and then adds the closing brace. The shared identifier puts both entities under one
  // device.
  const std::string common = ",\"availability_topic\":" + JsonString(StatusTopic(prefix)) +
                             ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\"" +
                             ",\"device\":{\"identifiers\":[" + JsonString(id) +
                             "],\"name\":" + JsonString("Mercury analyser " + prefix) + ",\"model\":\"VTX\"}";
  // An alarm event other than "rise" turns the binary sensor OFF.
  return {
      {"homeassistant/sensor/" + id + "/mercury/config",
       "{\"name\":\"Mercury\",\"unique_id\":" + JsonString(id + "_mercury") +
           ",\"state_topic\":" + JsonString(ReadingTopic(prefix)) +
           ",\"value_template\":\"{{ value_json.value }}\",\"unit_of_measurement\":" + JsonString(unit) +
           ",\"state_class\":\"measurement\"" + common + "}"},
      {"homeassistant/binary_sensor/" + id + "/alarm/config",
       "{\"name\":\"Mercury alarm\",\"unique_id\":" + JsonString(id + "_alarm") +
           ",\"state_topic\":" + JsonString(AlarmTopic(prefix)) +
           ",\"value_template\":\"{{ 'ON' if value_json.event == 'rise' else 'OFF' }}\"" +
           ",\"device_class\":\"safety\"" + common + "}"},
  };
}

}  // namespace vtx
