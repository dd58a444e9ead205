/*
 * Builds the topic names and JSON payloads exchanged with the broker, and reads a status payload
 * back. The topics are plain suffixes on the prefix, and the discovery messages use the same
 * functions, so a sensor is pointed at the topic that EventTopic picks for its events. Nothing
 * here keeps state or sends anything.
 */
#include "platform/live/mqtt_topics.h"

#include <cstdio>

#include "util/json_text.h"

namespace vtx {

namespace {

// Home Assistant's ids take letters, digits, _ and - only. Every other
// byte of the prefix is written as _ and its two hex digits, and _ itself
// as __, so that no two prefixes share an id ("a/b" is vtx_a_2fb, "a_b"
// vtx_a__b).
std::string NodeId(const std::string& prefix) {
  std::string id = "vtx_";
  for (char c : prefix) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (plain) {
      id += c;
    } else if (c == '_') {
      id += "__";
    } else {
      char hex[4];
      // The cast to unsigned char keeps a byte above 7f from being sign-extended where char is
      // signed: c3 must print as _c3, which with its terminating null just fills hex.
      std::snprintf(hex, sizeof hex, "_%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      id += hex;
    }
  }
  return id;
}

// The text of a string field of a flat JSON object made by this program.
std::optional<std::string> StringField(const std::string& json, const std::string& name) {
  // The key includes the colon and the opening quote with no space between, so only compact JSON
  // with a string value matches.
  const std::string key = "\"" + name + "\":\"";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return std::nullopt;
  std::string text;
  for (std::size_t i = at + key.size(); i < json.size(); ++i) {
    if (json[i] == '"') return text;
    // A backslash is dropped and the character after it taken as it is, so an escaped quote does
    // not end the text.
    if (json[i] == '\\' && i + 1 < json.size()) ++i;
    text += json[i];
  }
  // The closing quote never came: a cut-off payload counts as having no such field.
  return std::nullopt;
}

}  // namespace

std::string ReadingTopic(const std::string& prefix) { return prefix + "/reading"; }
std::string AlarmTopic(const std::string& prefix) { return prefix + "/alarm"; }
std::string StatusTopic(const std::string& prefix) { return prefix + "/status"; }
std::string SurveyTopic(const std::string& prefix) { return prefix + "/survey"; }

std::string EventTopic(const std::string& prefix, LiveEvent::Kind kind) {
  switch (kind) {
    case LiveEvent::Kind::Reading: return ReadingTopic(prefix);
    case LiveEvent::Kind::AlarmRise:
    case LiveEvent::Kind::AlarmFall: return AlarmTopic(prefix);
    case LiveEvent::Kind::Survey: return SurveyTopic(prefix);
  }
  // Reached only by a value outside the enumerators.
  return ReadingTopic(prefix);
}

std::string StatusPayload(bool online, const std::string& instance) {
  // JsonString supplies the quotes around the instance, which is why the literals here have none.
  return std::string("{\"state\":\"") + (online ? "online" : "offline") + "\",\"instance\":" + JsonString(instance) +
         "}";
}

std::optional<StatusSeen> ReadStatusPayload(const std::string& payload) {
  if (payload == "online" || payload == "offline") return StatusSeen{payload == "online", ""};
  const std::optional<std::string> state = StringField(payload, "state");
  if (!state || (*state != "online" && *state != "offline")) return std::nullopt;
  // A status without an instance is still accepted, with the name left empty; a missing or unknown
  // state is not.
  return StatusSeen{*state == "online", StringField(payload, "instance").value_or("")};
}

std::string HomeAssistantUnit(const std::string& unit) { return unit == "mg/m3" ? "mg/m\u00b3" : unit; }

std::vector<MqttDiscovery> HomeAssistantDiscovery(const std::string& prefix, const std::string& unit) {
  const std::string id = NodeId(prefix);
  // The fields both messages share. It starts with a comma because it follows other fields, and it
  // closes only the device object; each message adds its own last brace. The same identifier in
  // both groups the two entities under one device.
  const std::string common = ",\"availability_topic\":" + JsonString(StatusTopic(prefix)) +
                             ",\"availability_template\":\"{{ value_json.state }}\"" +
                             ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\"" +
                             ",\"device\":{\"identifiers\":[" + JsonString(id) +
                             "],\"name\":" + JsonString("Mercury analyser " + prefix) + ",\"model\":\"VTX\"}";
  return {
      {"homeassistant/sensor/" + id + "/mercury/config",
       "{\"name\":\"Mercury\",\"unique_id\":" + JsonString(id + "_mercury") +
           ",\"state_topic\":" + JsonString(ReadingTopic(prefix)) +
           ",\"value_template\":\"{{ value_json.value }}\",\"unit_of_measurement\":" +
           JsonString(HomeAssistantUnit(unit)) + ",\"state_class\":\"measurement\"" + common + "}"},
      {"homeassistant/binary_sensor/" + id + "/alarm/config",
       "{\"name\":\"Mercury alarm\",\"unique_id\":" + JsonString(id + "_alarm") +
           ",\"state_topic\":" + JsonString(AlarmTopic(prefix)) +
           ",\"value_template\":\"{{ 'ON' if value_json.event == 'rise' else 'OFF' }}\"" +
           ",\"device_class\":\"safety\"" + common + "}"},
  };
}

}  // namespace vtx
