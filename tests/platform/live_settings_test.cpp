// The live-data variables read at start-up: the broker's address, the
// password file and its permissions, the CA and discovery settings, and
// the stream's path; each wrong one refused with its reason.
#include "platform/live/live_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <ostream>

#include "tests/support/temp_directory.h"
#include "tests/support/world.h"

namespace vtx {
namespace {

// A good URL and the parts it must be split into. An expected User of "" stands for a URL without
// one.
struct UrlCase {
  const char* Name;
  const char* Url;
  bool Tls;
  const char* User;
  const char* Host;
  int Port;
  const char* Prefix;
};
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.Name; }

class MqttUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(MqttUrls, AreReadPartByPart) {
  const UrlCase& c = GetParam();
  std::string problem;
  // The check that follows is an ASSERT because the lines after it dereference the result; on
  // failure it prints the parser's reason.
  const std::optional<MqttSettings> s = ParseMqttUrl(c.Url, problem);
  ASSERT_TRUE(s) << problem;
  EXPECT_EQ(s->Tls, c.Tls);
  EXPECT_EQ(s->User, c.User);
  EXPECT_EQ(s->Host, c.Host);
  EXPECT_EQ(s->Port, c.Port);
  EXPECT_EQ(s->Prefix, c.Prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Good, MqttUrls,
    ::testing::Values(UrlCase{"PlainWithItsPort", "mqtt://broker.lan/vtx", false, "", "broker.lan", 1883, "vtx"},
                      UrlCase{"TlsWithItsPort", "mqtts://broker.lan/vtx", true, "", "broker.lan", 8883, "vtx"},
                      UrlCase{"UserAndPort", "mqtt://lab@10.0.0.5:1884/site/vtx1", false, "lab", "10.0.0.5", 1884,
                              "site/vtx1"},
                      UrlCase{"AUserWithAnAt", "mqtts://me@example.org@h:9/p", true, "me@example.org", "h", 9, "p"},
                      UrlCase{"Ipv6InBrackets", "mqtt://[::1]:1999/p/", false, "", "::1", 1999, "p"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct BadUrlCase {
  const char* Name;
  const char* Url;
  const char* Problem;  // a part of the reason
};
void PrintTo(const BadUrlCase& c, std::ostream* os) { *os << c.Name; }

class BadMqttUrls : public ::testing::TestWithParam<BadUrlCase> {};

// Only a part of the reason is compared, so its wording can change around that part.
TEST_P(BadMqttUrls, AreRefusedWithTheReason) {
  std::string problem;
  EXPECT_FALSE(ParseMqttUrl(GetParam().Url, problem));
  EXPECT_NE(problem.find(GetParam().Problem), std::string::npos) << problem;
}

// Each URL has one thing wrong. 65536 is one more than the highest TCP port, and the colon in
// "h:/p" without a number is an error, not a request for the default port. A password in the URL
// is refused with the name of the variable to use instead.
INSTANTIATE_TEST_SUITE_P(Bad, BadMqttUrls,
                         ::testing::Values(BadUrlCase{"AnotherScheme", "http://h/p", "mqtt[s]://"},
                                           BadUrlCase{"NoPrefix", "mqtt://h", "no PREFIX"},
                                           BadUrlCase{"AnEmptyPrefix", "mqtt://h/", "PREFIX"},
                                           BadUrlCase{"AWildcardPrefix", "mqtt://h/a/#", "without + or #"},
                                           BadUrlCase{"APasswordInTheUrl", "mqtt://u:secret@h/p",
                                                      "VTX_MQTT_PASSWORD_FILE"},
                                           BadUrlCase{"NoHost", "mqtt://u@:1883/p", "HOST"},
                                           BadUrlCase{"APortOutOfRange", "mqtt://h:65536/p", "PORT"},
                                           BadUrlCase{"APortNotANumber", "mqtt://h:x1/p", "PORT"},
                                           BadUrlCase{"AnEmptyPort", "mqtt://h:/p", "PORT"}),
                         [](const auto& info) { return std::string(info.param.Name); });

class LiveSettingsTest : public ::testing::Test {
 protected:
  // Reads the settings from env_ in place of the process's environment, so nothing has to be
  // restored afterwards. A name not in the map gives nullptr, as getenv does; the pointers handed
  // out point into env_, which must not change during the call.
  std::optional<LiveSettings> Read(std::string& problem) {
    return LiveSettingsFrom(
        [this](const char* name) -> const char* {
          auto it = env_.find(name);
          return it == env_.end() ? nullptr : it->second.c_str();
        },
        problem);
  }
  std::map<std::string, std::string> env_;
  test::TempDirectory dir_;
};

// No variable set is a valid result with nothing in it, not a refusal: the optional has a value
// and Any() is false.
TEST_F(LiveSettingsTest, NothingSetIsNoOutlet) {
  std::string problem;
  const auto s = Read(problem);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->Any());
}

TEST_F(LiveSettingsTest, ThePasswordIsTheFirstLineOfAFileOnlyItsOwnerCanRead) {
  // The first line ends in CR LF, and neither character may become part of the password.
  test::WriteFileBytes("pw", "s3cret\r\nsecond line\n");
  // Set explicitly, since the mode of a new file depends on the umask.
  chmod("pw", 0600);
  env_ = {{"VTX_MQTT", "mqtts://lab@h/p"}, {"VTX_MQTT_PASSWORD_FILE", "pw"}};
  std::string problem;
  auto s = Read(problem);
  ASSERT_TRUE(s) << problem;
  EXPECT_EQ(s->Mqtt->Password, "s3cret");

  // Each mode adds a single permission to 0600: reading by the group, reading by others, writing
  // by the group. One alone is enough for a refusal.
  for (mode_t mode : {0640, 0604, 0620}) {
    chmod("pw", mode);
    problem.clear();
    EXPECT_FALSE(Read(problem)) << std::oct << mode;
    EXPECT_NE(problem.find("pw can be read or changed by others"), std::string::npos) << problem;
    // The reason is shown to the user, so the password must not appear in it.
    EXPECT_EQ(problem.find("s3cret"), std::string::npos);
  }
}

TEST_F(LiveSettingsTest, WrongCompanionsAreRefused) {
  // Both files exist and the password file has an accepted mode, so the rows that name them fail
  // for the reason they state and not for a missing file.
  test::WriteFileBytes("pw", "x\n");
  chmod("pw", 0600);
  test::WriteFileBytes("ca.pem", "x");
  struct Wrong {
    std::map<std::string, std::string> Env;
    const char* Problem;
  };
  // Most rows pair a sound setting with a companion that does not fit it: a password without a
  // user, a CA without TLS, discovery without a broker. The stream paths fail by kind: "." is a
  // directory and /dev/null a character device, while nowhere/live.jsonl has no folder to be made
  // in.
  const Wrong wrongs[] = {
      {{{"VTX_MQTT", "mqtt://h/p"}, {"VTX_MQTT_PASSWORD_FILE", "pw"}}, "needs a USER@"},
      {{{"VTX_MQTT", "mqtt://u@h/p"}, {"VTX_MQTT_PASSWORD_FILE", "missing"}}, "missing: No such file"},
      {{{"VTX_MQTT", "mqtt://h/p"}, {"VTX_MQTT_CA", "ca.pem"}}, "mqtts:// only"},
      {{{"VTX_MQTT", "mqtts://h/p"}, {"VTX_MQTT_CA", "none.pem"}}, "none.pem"},
      {{{"VTX_MQTT", "mqtt://h/p"}, {"VTX_MQTT_DISCOVERY", "openhab"}}, "must be homeassistant"},
      {{{"VTX_MQTT_DISCOVERY", "homeassistant"}}, "need VTX_MQTT"},
      {{{"VTX_STREAM", "."}}, "neither a file nor a FIFO"},
      {{{"VTX_STREAM", "/dev/null"}}, "neither a file nor a FIFO"},
      {{{"VTX_STREAM", "nowhere/live.jsonl"}}, "cannot be made in nowhere"},
  };
  for (const Wrong& w : wrongs) {
    // The whole map is replaced, so no variable of an earlier row remains.
    env_ = w.Env;
    std::string problem;
    EXPECT_FALSE(Read(problem)) << w.Problem;
    EXPECT_NE(problem.find(w.Problem), std::string::npos) << problem;
  }
}

TEST_F(LiveSettingsTest, AllThreeOutletsTogether) {
  // Nothing reads this FIFO. Opening it for writing in blocking mode would hang the test, so
  // reading the settings must not do that.
  mkfifo("fifo", 0600);
  env_ = {{"VTX_STREAM", "fifo"},
          {"VTX_MQTT", "mqtts://h/p"},
          {"VTX_MQTT_DISCOVERY", "homeassistant"},
          {"VTX_ALARM_COMMAND", "true"}};
  std::string problem;
  const auto s = Read(problem);
  ASSERT_TRUE(s) << problem;
  EXPECT_EQ(s->StreamPath, "fifo");
  EXPECT_TRUE(s->Mqtt->Discovery);
  // mqtts without VTX_MQTT_CA is accepted, and CaFile stays empty.
  EXPECT_TRUE(s->Mqtt->CaFile.empty());
  EXPECT_EQ(s->AlarmCommand, "true");
}

}  // namespace
}  // namespace vtx
