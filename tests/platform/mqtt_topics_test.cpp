// What a broker's consumers read: the topic of each event, the status
// naming its instance, and Home Assistant's configurations with its unit
// and with ids that no two prefixes share.
#include "platform/live/mqtt_topics.h"

#include <gtest/gtest.h>

#include <set>

namespace vtx {
namespace {

TEST(MqttStatus, NamesItsInstanceAndIsReadBack) {
  EXPECT_EQ(StatusPayload(true, "lab-pc:4321"), R"({"state":"online","instance":"lab-pc:4321"})");
  EXPECT_EQ(StatusPayload(false, "lab-pc:4321"), R"({"state":"offline","instance":"lab-pc:4321"})");
  const std::optional<StatusSeen> online = ReadStatusPayload(StatusPayload(true, "a\"b:1"));
  ASSERT_TRUE(online);
  EXPECT_TRUE(online->Online);
  EXPECT_EQ(online->Instance, "a\"b:1");
  // An older program's bare status names no instance.
  ASSERT_TRUE(ReadStatusPayload("online"));
  EXPECT_EQ(ReadStatusPayload("online")->Instance, "");
  EXPECT_FALSE(ReadStatusPayload("offline")->Online);
  EXPECT_FALSE(ReadStatusPayload("{\"state\":\"away\"}"));
  EXPECT_FALSE(ReadStatusPayload("garbage"));
}

// A reading goes to the readings' topic; a rise and a fall both to the
// alarm's, whose retained latest event is the alarm's state; a survey
// point to the survey's.
TEST(EventTopic, IsChosenByTheEventsKind) {
  EXPECT_EQ(EventTopic("site/vtx", LiveEvent::Kind::Reading), "site/vtx/reading");
  EXPECT_EQ(EventTopic("site/vtx", LiveEvent::Kind::AlarmRise), "site/vtx/alarm");
  EXPECT_EQ(EventTopic("site/vtx", LiveEvent::Kind::AlarmFall), "site/vtx/alarm");
  EXPECT_EQ(EventTopic("site/vtx", LiveEvent::Kind::Survey), "site/vtx/survey");
}

TEST(HomeAssistantDiscovery, TakesItsUnitAndIdsThatNoTwoPrefixesShare) {
  const std::vector<MqttDiscovery> mg = HomeAssistantDiscovery("site/vtx", "mg/m3");
  ASSERT_EQ(mg.size(), 2u);
  EXPECT_NE(mg[0].Payload.find("\"unit_of_measurement\":\"mg/m\u00b3\""), std::string::npos) << mg[0].Payload;
  EXPECT_NE(HomeAssistantDiscovery("p", "ppm")[0].Payload.find("\"unit_of_measurement\":\"ppm\""), std::string::npos);
  for (const MqttDiscovery& d : mg)
    EXPECT_NE(d.Payload.find("\"availability_template\":\"{{ value_json.state }}\""), std::string::npos) << d.Topic;
  std::set<std::string> topics;
  for (const char* prefix : {"a/b", "a_b", "a-b", "a b", "a__b", "a_2fb", "A/b"})
    for (const MqttDiscovery& d : HomeAssistantDiscovery(prefix, "mg/m3"))
      EXPECT_TRUE(topics.insert(d.Topic).second) << prefix << " shares " << d.Topic;
  EXPECT_EQ(HomeAssistantDiscovery("a/b", "ppm")[0].Topic, "homeassistant/sensor/vtx_a_2fb/mercury/config");
  EXPECT_EQ(HomeAssistantDiscovery("a_b", "ppm")[0].Topic, "homeassistant/sensor/vtx_a__b/mercury/config");
}

}  // namespace
}  // namespace vtx
