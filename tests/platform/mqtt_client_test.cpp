// The MQTT client against a real mosquitto on loopback: readings and alarm
// events on their topics with QoS 1, "online" and "offline" retained, Home
// Assistant's retained configurations, a broker that goes away and comes
// back (every message arrives, in order), a refused password and TLS under
// a test CA. The waits are bounds against a hang, never timings.
#include "platform/live/mqtt_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/mosquitto_broker.h"
#include "tests/support/watchdog.h"

namespace vtx {
namespace {

using test::MosquittoBroker;
using test::ReceivedMessage;
using test::Subscriber;

constexpr double kBound = 20;  // seconds: a guard, not a timing

LiveReading RunReading(const std::string& unit = "mg/m3") {
  return {Level(0.062), {12, 22, 2026}, {14, 5, 7}, unit, LiveSource::Run, "RUN.001", 3600};
}
LiveEvent Reading(int seq, const std::string& unit = "mg/m3") {
  return {LiveEvent::Kind::Reading, seq, RunReading(unit)};
}
LiveEvent Rise(int seq) { return {LiveEvent::Kind::AlarmRise, seq, RunReading(), 0.05f}; }

// Plain settings for the test broker: no user, TLS or discovery. Tests that need those set them on
// the returned copy.
MqttSettings On(const MosquittoBroker& broker, const std::string& prefix) {
  MqttSettings s;
  s.Host = "127.0.0.1";
  s.Port = broker.Port();
  s.Prefix = prefix;
  return s;
}

std::vector<std::string> Payloads(const std::vector<ReceivedMessage>& messages) {
  std::vector<std::string> out;
  for (const ReceivedMessage& m : messages) out.push_back(m.Payload);
  return out;
}

// Makes a condition for WaitUntil: true once at least n messages have come on exactly this topic.
// It is "at least" because QoS 1 may deliver a message twice. The topic is captured by value, so
// the condition can outlive the argument.
auto Count(const std::string& topic, std::size_t n) {
  return [topic, n](const std::vector<ReceivedMessage>& all) {
    std::size_t k = 0;
    for (const ReceivedMessage& m : all) k += m.Topic == topic;
    return k >= n;
  };
}

// Waits, within the bound, until the problems box has a line.
std::vector<std::string> AwaitProblems(OutletProblems& problems) {
  // 400 rounds of 50 ms make the 20 seconds of kBound. Take empties the box, so the lines must be
  // returned at once and cannot be asked for again.
  for (int i = 0; i < kBound * 20; ++i) {
    std::vector<std::string> got = problems.Take();
    if (!got.empty()) return got;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // An empty result means the time ran out; the callers then fail on the number of lines.
  return {};
}

class MqttClientTest : public ::testing::Test {
 protected:
  test::Watchdog watchdog_{120};  // outlives the test's clients
  std::shared_ptr<OutletProblems> problems_ = std::make_shared<OutletProblems>();
};

TEST_F(MqttClientTest, ReadingsAndAlarmsGoToTheirTopicsWithOnlineRetainedThenOffline) {
  MosquittoBroker broker;
  ASSERT_EQ(broker.Problem(), "");
  Subscriber sub(broker.Port(), "site/vtx/#");
  ASSERT_TRUE(sub.Subscribed());
  {
    MqttSettings s = On(broker, "site/vtx");
    s.Instance = "here:1";
    MqttClient client(s, problems_);
    client.Publish(Reading(1));
    client.Publish(Rise(2));
    client.Publish(Reading(3));
    ASSERT_TRUE(sub.WaitUntil(Count("site/vtx/reading", 2), kBound));
    ASSERT_TRUE(sub.WaitUntil(Count("site/vtx/alarm", 1), kBound));
    EXPECT_TRUE(client.WaitUntilDelivered(kBound));
    EXPECT_EQ(client.Held(), 0u);
    // Whoever subscribes later still finds it online.
    Subscriber late(broker.Port(), "site/vtx/status");
    ASSERT_TRUE(late.WaitUntil(Count("site/vtx/status", 1), kBound));
    EXPECT_EQ(late.Messages()[0].Payload, R"({"state":"online","instance":"here:1"})");
    EXPECT_TRUE(late.Messages()[0].Retained);
    // The alarm's latest event stands for whoever comes later: its state.
    Subscriber lateAlarm(broker.Port(), "site/vtx/alarm");
    ASSERT_TRUE(lateAlarm.WaitUntil(Count("site/vtx/alarm", 1), kBound));
    EXPECT_EQ(lateAlarm.Messages()[0].Payload, LiveEventJson(Rise(2)));
    EXPECT_TRUE(lateAlarm.Messages()[0].Retained);
  }
  // Each message is the event's JSON object, byte for byte.
  EXPECT_EQ(Payloads(sub.On("site/vtx/reading")),
            (std::vector<std::string>{
                R"({"seq":1,"time":"2026-12-22T14:05:07+01:00","source":"run","file":"RUN.001","value":0.062,)"
                R"("unit":"mg/m3","status":null,"note":null})",
                R"({"seq":3,"time":"2026-12-22T14:05:07+01:00","source":"run","file":"RUN.001","value":0.062,)"
                R"("unit":"mg/m3","status":null,"note":null})"}));
  EXPECT_EQ(Payloads(sub.On("site/vtx/alarm")),
            (std::vector<std::string>{
                R"({"seq":2,"time":"2026-12-22T14:05:07+01:00","source":"run","file":"RUN.001","value":0.062,)"
                R"("unit":"mg/m3","status":null,"note":null,"event":"rise","level":0.05})"}));
  ASSERT_TRUE(sub.WaitUntil(Count("site/vtx/status", 2), kBound));
  EXPECT_EQ(Payloads(sub.On("site/vtx/status")),
            (std::vector<std::string>{R"({"state":"online","instance":"here:1"})",
                                      R"({"state":"offline","instance":"here:1"})"}));
  Subscriber after(broker.Port(), "site/vtx/status");
  ASSERT_TRUE(after.WaitUntil(Count("site/vtx/status", 1), kBound));
  EXPECT_EQ(after.Messages()[0].Payload, R"({"state":"offline","instance":"here:1"})");
  EXPECT_TRUE(problems_->Take().empty());
}

// A survey point goes to its own topic, not retained: points are a track,
// not a state.
TEST_F(MqttClientTest, ASurveyPointGoesToTheSurveyTopic) {
  MosquittoBroker broker;
  ASSERT_EQ(broker.Problem(), "");
  Subscriber sub(broker.Port(), "p/#");
  ASSERT_TRUE(sub.Subscribed());
  SurveyPoint point;
  point.Date = {1, 2, 2027};
  point.Time = {10, 15, 5};
  point.Value = Level(0.062);
  point.Unit = "mg/m3";
  point.Location = "Kitchen";
  const LiveEvent event{LiveEvent::Kind::Survey, 4, {}, 0, point};
  {
    MqttClient client(On(broker, "p"), problems_);
    client.Publish(Reading(3));
    client.Publish(event);
    ASSERT_TRUE(sub.WaitUntil(Count("p/survey", 1), kBound));
    EXPECT_TRUE(client.WaitUntilDelivered(kBound));
  }
  const std::vector<ReceivedMessage> points = sub.On("p/survey");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].Payload, LiveEventJson(event));
  EXPECT_FALSE(points[0].Retained);
  EXPECT_EQ(sub.On("p/reading").size(), 1u);
  EXPECT_TRUE(problems_->Take().empty());
}

TEST_F(MqttClientTest, HomeAssistantFindsASensorWithItsUnitAndAnAlarm) {
  MosquittoBroker broker;
  ASSERT_EQ(broker.Problem(), "");
  MqttSettings s = On(broker, "lab/vtx1");
  s.Discovery = true;
  MqttClient client(s, problems_);
  client.Publish(Reading(1, "ppm"));
  ASSERT_TRUE(client.WaitUntilDelivered(kBound));
  Subscriber ha(broker.Port(), "homeassistant/#");
  ASSERT_TRUE(ha.WaitUntil([](const auto& all) { return all.size() >= 2; }, kBound));
  const std::vector<ReceivedMessage> configs = ha.Messages();
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_EQ(configs[0].Topic, "homeassistant/sensor/vtx_lab_2fvtx1/mercury/config");
  EXPECT_EQ(configs[1].Topic, "homeassistant/binary_sensor/vtx_lab_2fvtx1/alarm/config");
  for (const ReceivedMessage& m : configs) {
    EXPECT_TRUE(m.Retained) << m.Topic;
    EXPECT_NE(m.Payload.find("\"availability_topic\":\"lab/vtx1/status\""), std::string::npos) << m.Payload;
  }
  EXPECT_NE(configs[0].Payload.find("\"state_topic\":\"lab/vtx1/reading\""), std::string::npos);
  EXPECT_NE(configs[0].Payload.find("\"unit_of_measurement\":\"ppm\""), std::string::npos);
  EXPECT_NE(configs[0].Payload.find("\"value_template\":\"{{ value_json.value }}\""), std::string::npos);
  EXPECT_NE(configs[1].Payload.find("\"state_topic\":\"lab/vtx1/alarm\""), std::string::npos);
  EXPECT_NE(configs[1].Payload.find("value_json.event == 'rise'"), std::string::npos);
}

// The broker hangs with messages in flight, dies, and comes back: what was
// in flight unacknowledged and everything sent meanwhile was held, and
// arrives in order, each at least once.
TEST_F(MqttClientTest, ABrokerThatGoesAwayGetsEveryMessageInOrderWhenItIsBack) {
  MosquittoBroker broker({.Persistent = true});
  ASSERT_EQ(broker.Problem(), "");
  Subscriber sub(broker.Port(), "p/reading", {.PersistentId = "outage-watcher"});
  ASSERT_TRUE(sub.Subscribed());
  MqttClient::Timing quick;
  quick.FirstRetrySeconds = 0.1;
  quick.LongestRetrySeconds = 0.4;
  MqttClient client(On(broker, "p"), problems_, quick);
  constexpr int kMessages = 600;
  for (int n = 1; n <= 100; ++n) client.Publish(Reading(n));
  ASSERT_TRUE(sub.WaitUntil(Count("p/reading", 100), kBound));
  // The broker keeps its subscriber's session on disk, then is cut off.
  ASSERT_TRUE(broker.SaveSessions());
  broker.Freeze();
  for (int n = 101; n <= 110; ++n) client.Publish(Reading(n));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  broker.Kill();
  for (int n = 111; n <= kMessages; ++n) client.Publish(Reading(n));
  EXPECT_GE(client.Held(), 500u);
  ASSERT_TRUE(broker.Start());
  EXPECT_TRUE(client.WaitUntilDelivered(kBound));
  ASSERT_TRUE(sub.WaitUntil(
      [](const auto& all) { return !all.empty() && all.back().Payload == LiveEventJson(Reading(600)); }, kBound))
      << sub.Messages().size() << " messages, the last " << sub.Messages().back().Payload << "\n"
      << broker.Log();
  // Each number at least once, and the first time each arrives in order.
  std::vector<int> firsts;
  std::vector<bool> seen(kMessages + 1, false);
  for (const ReceivedMessage& m : sub.Messages()) {
    const int n = std::stoi(m.Payload.substr(7));
    if (!seen[static_cast<std::size_t>(n)]) firsts.push_back(n);
    seen[static_cast<std::size_t>(n)] = true;
  }
  ASSERT_EQ(firsts.size(), static_cast<std::size_t>(kMessages));
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(firsts[static_cast<std::size_t>(i)], i + 1);
  EXPECT_TRUE(problems_->Take().empty());
}

TEST_F(MqttClientTest, AWrongPasswordIsRefusedAndSaid) {
  MosquittoBroker broker({.User = "lab", .Password = "right"});
  ASSERT_EQ(broker.Problem(), "");
  MqttSettings s = On(broker, "p");
  s.User = "lab";
  s.Password = "wrong";
  MqttClient client(s, problems_);
  client.Publish(Reading(1));
  const std::vector<std::string> problems = AwaitProblems(*problems_);
  ASSERT_EQ(problems.size(), 1u);
  // A search with rfind from position 0 can match only at the start, so this checks how the line
  // begins and leaves the broker's own wording after it open.
  EXPECT_EQ(problems[0].rfind("MQTT: 127.0.0.1:" + std::to_string(broker.Port()) + " refused the connection: ", 0), 0u)
      << problems[0];
  // The password tried here is the word "wrong", and it must not show in the report.
  EXPECT_EQ(problems[0].find("wrong"), std::string::npos);
  // A refused connection does not use up the message: it stays held.
  EXPECT_EQ(client.Held(), 1u);
}

TEST_F(MqttClientTest, TheRightPasswordIsLetIn) {
  MosquittoBroker broker({.User = "lab", .Password = "right"});
  ASSERT_EQ(broker.Problem(), "");
  Subscriber sub(broker.Port(), "p/#", {.User = "lab", .Password = "right"});
  MqttSettings s = On(broker, "p");
  s.User = "lab";
  s.Password = "right";
  MqttClient client(s, problems_);
  client.Publish(Reading(1));
  EXPECT_TRUE(sub.WaitUntil(Count("p/reading", 1), kBound));
}

TEST_F(MqttClientTest, TlsUnderTheGivenCaAndAnUntrustedCertificateIsSaid) {
  MosquittoBroker broker({.Tls = true});
  ASSERT_EQ(broker.Problem(), "");
  Subscriber sub(broker.Port(), "p/#", {.CaFile = broker.CaFile()});
  ASSERT_TRUE(sub.Subscribed());
  MqttSettings s = On(broker, "p");
  s.Host = "localhost";
  s.Tls = true;
  s.CaFile = broker.CaFile();
  {
    MqttClient client(s, problems_);
    client.Publish(Reading(1));
    EXPECT_TRUE(sub.WaitUntil(Count("p/reading", 1), kBound));
  }
  EXPECT_TRUE(problems_->Take().empty());
  // The system's store does not know the test CA.
  s.CaFile.clear();
  MqttClient untrusting(s, problems_);
  untrusting.Publish(Reading(2));
  const std::vector<std::string> problems = AwaitProblems(*problems_);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "MQTT: TLS with localhost:" + std::to_string(broker.Port()) +
                             ": self-signed certificate in certificate chain");
}

TEST_F(MqttClientTest, ABrokerThatIsNotThereHoldsTheMessagesAndTheEndIsNotHeldUp) {
  MqttSettings s;
  s.Host = "127.0.0.1";
  s.Port = test::FreeLoopbackPort();
  s.Prefix = "p";
  MqttClient client(s, problems_);
  for (int n = 1; n <= 10; ++n) client.Publish(Reading(n));
  // All ten are still held when the client is destroyed at the end of the test. Its destructor
  // must return without a broker, or the test would hang here.
  EXPECT_EQ(client.Held(), 10u);
  // A refused connection is an outage, not a fault to report.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(problems_->Take().empty());
}

TEST_F(MqttClientTest, WithoutItsLibraryTheBrokerIsRefusedAtStartAndTheClientOnlyHolds) {
  // Declared before the client that uses it, so it is destroyed after it.
  MosquittoLibrary missing("libmosquitto-missing.so.1");
  std::string problem;
  EXPECT_FALSE(LoadMqttLibrary(problem, missing));
  EXPECT_EQ(problem.rfind("VTX_MQTT: libmosquitto-missing.so.1 cannot be loaded: ", 0), 0u) << problem;

  MqttSettings s;
  s.Host = "127.0.0.1";
  s.Port = test::FreeLoopbackPort();
  s.Prefix = "p";
  {
    MqttClient client(s, problems_, MqttClient::Timing{}, missing);
    // Without the library the client can still be made and still accepts messages; it reports the
    // reason once and holds what it is given.
    client.Publish(Reading(1));
    EXPECT_EQ(client.Held(), 1u);
    const std::vector<std::string> said = problems_->Take();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("MQTT: libmosquitto-missing.so.1 cannot be loaded", 0), 0u) << said[0];
  }  // and the end is not held up
  // The failed attempt is remembered: the check at the start and the client together asked the
  // dynamic loader once.
  EXPECT_EQ(missing.Opens(), 1);
}

TEST_F(MqttClientTest, TheLibraryIsOpenedOnceForTheStartCheckAndEveryClient) {
  MosquittoBroker broker;
  MosquittoLibrary library;
  std::string problem;
  ASSERT_TRUE(LoadMqttLibrary(problem, library)) << problem;
  {
    // The default Timing is spelled out only to reach the library argument after it.
    MqttClient client(On(broker, "once"), problems_, MqttClient::Timing{}, library);
    client.Publish(Reading(1));
    EXPECT_TRUE(client.WaitUntilDelivered(kBound));
  }
  // The check at the start opened the library, and the client must use that one without a second
  // open.
  EXPECT_EQ(library.Opens(), 1);
}


// Each way TLS can fail is said with OpenSSL's own reason, and stands.
struct TlsCase {
  const char* Name;
  MosquittoBroker::Options Broker;
  bool OtherCa;        // the client trusts another CA than the broker's
  const char* Reason;  // after "MQTT: TLS with localhost:PORT: " (a TLS broker)
};
void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.Name; }

class MqttTlsFailure : public ::testing::TestWithParam<TlsCase> {
 protected:
  test::Watchdog watchdog_{120};
};

TEST_P(MqttTlsFailure, IsSaidWithItsReasonAtEveryLook) {
  const TlsCase& c = GetParam();
  MosquittoBroker broker(c.Broker);
  ASSERT_EQ(broker.Problem(), "");
  MosquittoBroker other({.Tls = true});
  ASSERT_EQ(other.Problem(), "");
  auto problems = std::make_shared<OutletProblems>();
  MqttSettings s = On(broker, "p");
  s.Host = "localhost";
  s.Tls = true;
  s.CaFile = c.OtherCa || !c.Broker.Tls ? other.CaFile() : broker.CaFile();
  MqttClient client(s, problems);
  client.Publish(Reading(1));
  const std::vector<std::string> said = AwaitProblems(*problems);
  ASSERT_EQ(said.size(), 1u);
  const std::string at = "localhost:" + std::to_string(broker.Port());
  if (c.Broker.Tls) EXPECT_EQ(said[0], "MQTT: TLS with " + at + ": " + c.Reason);
  else  // OpenSSL's words for it depend on how the listener hangs up
    EXPECT_EQ(said[0].rfind("MQTT: " + at + " is no TLS listener: ", 0), 0u) << said[0];
  EXPECT_EQ(problems->Take(), said) << "it stands";
  EXPECT_EQ(client.Held(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, MqttTlsFailure,
    ::testing::Values(
        TlsCase{"ACaThatDidNotSignIt", {.Tls = true}, true, "self-signed certificate in certificate chain"},
        TlsCase{"AnExpiredCertificate", {.Tls = true, .CertificateDays = -1}, false, "certificate has expired"},
        TlsCase{"AnotherHostsName",
                {.Tls = true, .CertificateNames = "DNS:elsewhere.example"},
                false,
                "the certificate is not for localhost"},
        TlsCase{"APlainListener", {}, false, ""}),
    [](const ::testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.Name); });

// A broker whose access list denies a topic says so in MQTT 5's
// acknowledgement: the message is given up, the problem shown, and the end
// counts it as never delivered.
TEST_F(MqttClientTest, AnAccessListThatDeniesATopicIsSaid) {
  MosquittoBroker broker({.Acl = "topic readwrite p/reading\ntopic readwrite p/status\n"});
  ASSERT_EQ(broker.Problem(), "");
  Subscriber sub(broker.Port(), "p/#");
  ASSERT_TRUE(sub.Subscribed());
  {
    MqttClient client(On(broker, "p"), problems_);
    client.Publish(Rise(1));
    const std::vector<std::string> said = AwaitProblems(*problems_);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0],
              "MQTT: 127.0.0.1:" + std::to_string(broker.Port()) + " refuses messages on p/alarm: Not authorized");
    EXPECT_TRUE(client.WaitUntilDelivered(kBound)) << "a denied message is given up";
    // A topic it may write clears the problem.
    client.Publish(Reading(2));
    ASSERT_TRUE(sub.WaitUntil(Count("p/reading", 1), kBound));
    EXPECT_TRUE(client.WaitUntilDelivered(kBound));
    EXPECT_EQ(problems_->Take(), (std::vector<std::string>{"MQTT: 127.0.0.1:" + std::to_string(broker.Port()) +
                                                           " takes the messages again"}));
  }
  const std::vector<std::string> end = problems_->Summary();
  ASSERT_EQ(end.size(), 2u) << ::testing::PrintToString(end);
  EXPECT_EQ(end[1], "MQTT: 1 message never delivered to 127.0.0.1:" + std::to_string(broker.Port()));
}

// Two programs on one prefix: each status names its instance, and each
// finds the other online and says so once.
TEST_F(MqttClientTest, AnotherInstanceOnlineOnThePrefixIsSaid) {
  MosquittoBroker broker;
  ASSERT_EQ(broker.Problem(), "");
  auto theirs = std::make_shared<OutletProblems>();
  MqttSettings first = On(broker, "shared"), second = On(broker, "shared");
  first.Instance = "lab-pc:100";
  second.Instance = "field-pc:200";
  MqttClient a(first, problems_);
  a.Publish(Reading(1));
  ASSERT_TRUE(a.WaitUntilDelivered(kBound));
  MqttClient b(second, theirs);
  b.Publish(Reading(1));
  ASSERT_TRUE(b.WaitUntilDelivered(kBound));
  const std::vector<std::string> bSaid = AwaitProblems(*theirs);
  EXPECT_EQ(bSaid, (std::vector<std::string>{"MQTT: vtx lab-pc:100 is online on shared too: their messages mix"}));
  const std::vector<std::string> aSaid = AwaitProblems(*problems_);
  EXPECT_EQ(aSaid, (std::vector<std::string>{"MQTT: vtx field-pc:200 is online on shared too: their messages mix"}));
  // Said once: its own status and the other's again are no news.
  b.Publish(Reading(2));
  ASSERT_TRUE(b.WaitUntilDelivered(kBound));
  EXPECT_TRUE(theirs->Take().empty());
}

// A program alone on its prefix finds only its own status, and its own
// from an earlier run that died is no other instance either.
TEST_F(MqttClientTest, ItsOwnRetainedStatusIsNoOtherInstance) {
  MosquittoBroker broker;
  ASSERT_EQ(broker.Problem(), "");
  MqttSettings s = On(broker, "alone");
  s.Instance = "lab-pc:100";
  {
    MqttClient again(s, problems_);
    again.Publish(Reading(1));
    ASSERT_TRUE(again.WaitUntilDelivered(kBound));
  }
  MqttClient client(s, problems_);
  client.Publish(Reading(2));
  ASSERT_TRUE(client.WaitUntilDelivered(kBound));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(problems_->Take().empty());
}

}  // namespace
}  // namespace vtx
