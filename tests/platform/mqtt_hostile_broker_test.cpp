// A broker that means harm, or is broken: a small MQTT server here on
// loopback that takes the CONNECT, answers CONNACK, and then floods the
// client with PUBLISH packets it never asked for (QoS 2 ones are kept by a
// client until their PUBREL, which never comes), or declares a packet of
// the largest length and sends it. The client runs in a child process, so
// that its peak resident memory can be read; the flood is bounded by a
// count of packets and bytes, and every wait by a deadline.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/live/mqtt_client.h"
#include "platform/live/mqtt_packet_guard.h"
#include "platform/live/outlet_thread.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/run_command.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_directory.h"
#include "tests/support/watchdog.h"

namespace vtx {
namespace {

constexpr double kBound = 20;  // seconds: a guard against a hang, not a timing

LiveEvent OneReading() {
  return {LiveEvent::Kind::Reading, 1, {Level(0.062), {12, 22, 2026}, {14, 5, 7}, "mg/m3", LiveSource::Run, "RUN.001"}};
}

// The remaining length as MQTT writes it.
std::string Length(std::size_t n) {
  std::string out;
  do {
    unsigned char b = n % 128;
    n /= 128;
    if (n > 0) b |= 0x80;
    out += static_cast<char>(b);
  } while (n > 0);
  return out;
}

std::string PublishPacket(const std::string& topic, int qos, bool v5, const std::string& payload, int id) {
  std::string body;
  body += static_cast<char>(topic.size() >> 8);
  body += static_cast<char>(topic.size() & 0xff);
  body += topic;
  if (qos > 0) {
    body += static_cast<char>((id >> 8) & 0xff);
    body += static_cast<char>(id & 0xff);
  }
  if (v5) body += '\0';  // no properties
  body += payload;
  return std::string(1, static_cast<char>(0x30 | (qos << 1))) + Length(body.size()) + body;
}

// Writes all of data within the deadline; false when the peer is gone or
// takes nothing.
bool WriteAll(int fd, const std::string& data, double until) {
  std::size_t done = 0;
  while (done < data.size()) {
    if (MonotonicSeconds() > until) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The fake broker: each connection's CONNECT is read and answered, then the
// first connection gets the attack; later ones are only counted.
class HostileBroker {
 public:
  enum class Attack { Flood, HugePacket };
  HostileBroker(Attack attack, std::string topic, int qos) : attack_(attack), topic_(std::move(topic)), qos_(qos) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 4);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HostileBroker() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int Port() const { return port_; }
  int Connections() const { return connections_; }
  // Of the attack, how much the client took before it hung up.
  std::size_t PacketsSent() const { return packets_; }
  bool ClientHungUp() const { return hungUp_; }

  static constexpr int kFloodPackets = 200000;                   // of 1 KiB: 200 MB if kept
  static constexpr std::size_t kHugeBytes = 128u * 1024 * 1024;  // of the declared 256 MiB

 private:
  // Reads the CONNECT; true for MQTT 5.
  static bool ReadConnect(int fd, double until, bool& ok) {
    std::string in;
    ok = false;
    while (MonotonicSeconds() < until) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) continue;
      char block[512];
      const ssize_t n = read(fd, block, sizeof block);
      if (n <= 0) return false;
      in.append(block, static_cast<std::size_t>(n));
      // type, length (small), name length, "MQTT", level
      if (in.size() >= 9) {
        ok = true;
        const std::size_t header = (static_cast<unsigned char>(in[1]) & 0x80) ? 3 : 2;
        return in.size() > header + 6 && in[header + 6] == 5;
      }
    }
    return false;
  }

  void Serve() {
    const double until = MonotonicSeconds() + kBound;
    while (!stop_ && MonotonicSeconds() < until) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++connections_;
      bool ok = false;
      const bool v5 = ReadConnect(fd, until, ok);
      if (ok) WriteAll(fd, v5 ? std::string("\x20\x03\x00\x00\x00", 5) : std::string("\x20\x02\x00\x00", 4), until);
      if (ok && connections_ == 1) RunAttack(fd, v5, until);
      // Later connections stay open until the end.
      if (connections_ > 1) {
        while (!stop_ && MonotonicSeconds() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      close(fd);
    }
  }

  void RunAttack(int fd, bool v5, double until) {
    if (attack_ == Attack::Flood) {
      const std::string payload(1000, 'x');
      for (int i = 0; i < kFloodPackets; ++i) {
        if (!WriteAll(fd, PublishPacket(topic_, qos_, v5, payload, i % 65535 + 1), until)) {
          hungUp_ = true;
          return;
        }
        ++packets_;
      }
      return;
    }
    // A PUBLISH declaring 268,435,455 bytes, of which up to kHugeBytes come.
    std::string head = std::string(1, '\x30') + Length(268435455);
    if (!WriteAll(fd, head, until)) {
      hungUp_ = true;
      return;
    }
    const std::string block(64 * 1024, 'y');
    for (std::size_t sent = 0; sent < kHugeBytes; sent += block.size()) {
      if (!WriteAll(fd, block, until)) {
        hungUp_ = true;
        return;
      }
      ++packets_;
    }
  }

  const Attack attack_;
  const std::string topic_;
  const int qos_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<std::size_t> packets_{0};
  std::atomic<bool> hungUp_{false};
};

long StatusKilobytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

struct ChildOutcome {
  long PeakGrowthKb = -1;
  std::string Problem;
  bool Finished = false;
};

// Runs the client against the broker in a child process until its problem
// is said (or the bound passes): how much its peak resident memory grew,
// and the problem.
ChildOutcome RunClientInChild(const MqttSettings& settings) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const long before = StatusKilobytes("VmHWM:");
    auto problems = std::make_shared<OutletProblems>();
    std::string said;
    {
      MqttClient::Timing quick;
      quick.FirstRetrySeconds = 0.1;
      quick.LongestRetrySeconds = 0.2;
      quick.EndSeconds = 0.5;
      MqttClient client(settings, problems, quick);
      client.Publish(OneReading());
      for (double until = MonotonicSeconds() + kBound; said.empty() && MonotonicSeconds() < until;) {
        for (const std::string& p : problems->Take()) said = p;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // Its back-off brings it back, to be counted by the broker.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const std::string report = std::to_string(StatusKilobytes("VmHWM:") - before) + "\n" + said;
    const ssize_t n = write(pipeFds[1], report.data(), report.size());
    (void)n;
    _exit(0);
  }
  close(pipeFds[1]);
  ChildOutcome out;
  std::string got;
  for (double until = MonotonicSeconds() + kBound + 10; MonotonicSeconds() < until;) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char block[512];
    const ssize_t n = read(pipeFds[0], block, sizeof block);
    if (n <= 0) {
      out.Finished = true;
      break;
    }
    got.append(block, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  if (!out.Finished) kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  const std::size_t nl = got.find('\n');
  if (nl != std::string::npos) {
    out.PeakGrowthKb = std::atol(got.substr(0, nl).c_str());
    out.Problem = got.substr(nl + 1);
  }
  return out;
}

struct AttackCase {
  const char* Name;
  HostileBroker::Attack Kind;
  const char* Topic;
  int Qos;
  const char* Said;  // the start of what the client says after the broker's address
};

void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.Name; }

class HostileBrokerTest : public ::testing::TestWithParam<AttackCase> {
 protected:
  test::Watchdog watchdog_{120};
};

TEST_P(HostileBrokerTest, EndsTheConnectionWithinBoundedMemoryAndComesBack) {
  // Under AddressSanitizer the client runs in a forked child whose peak size
  // is the sanitizer's shadow and quarantine, not the client's, and whose
  // client thread has been seen never to connect: the bound and the
  // reconnection are checked in the ordinary build.
  if (test::kUnderAddressSanitizer) GTEST_SKIP() << "measured in the ordinary build";
  const AttackCase& c = GetParam();
  HostileBroker broker(c.Kind, c.Topic, c.Qos);
  MqttSettings s;
  s.Host = "127.0.0.1";
  s.Port = broker.Port();
  s.Prefix = "p";
  const ChildOutcome out = RunClientInChild(s);
  ASSERT_TRUE(out.Finished) << "the client did not finish within its bound";
  EXPECT_LT(out.PeakGrowthKb, 16 * 1024) << "peak resident memory grew by " << out.PeakGrowthKb << " kB";
  EXPECT_EQ(out.Problem.rfind("MQTT: 127.0.0.1:" + std::to_string(broker.Port()) + " " + c.Said, 0), 0u) << out.Problem;
  EXPECT_TRUE(broker.ClientHungUp()) << "the client took all " << broker.PacketsSent();
  EXPECT_GE(broker.Connections(), 2) << "no new connection after the broker's";
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, HostileBrokerTest,
    ::testing::Values(AttackCase{"QoS2FloodOnAnotherTopic", HostileBroker::Attack::Flood, "other/topic", 2,
                                 "sent a message on other/topic, not subscribed to"},
                      AttackCase{"QoS2FloodOnItsStatusTopic", HostileBroker::Attack::Flood, "p/status", 2,
                                 "sent a message at QoS 2, over the QoS 0 subscribed"},
                      AttackCase{"QoS0FloodOnAnotherTopic", HostileBroker::Attack::Flood, "x", 0,
                                 "sent a message on x, not subscribed to"},
                      AttackCase{"ThePacketOfTheLargestLength", HostileBroker::Attack::HugePacket, "", 0,
                                 "sent a packet of 268435460 bytes, over the 4096 taken"}),
    [](const ::testing::TestParamInfo<AttackCase>& info) { return std::string(info.param.Name); });

// A broker of MQTT 3.1.1 alone refuses MQTT 5's CONNECT in its own form;
// the client speaks 3.1.1 to it from then on, and its reading arrives.
TEST(OlderBroker, IsSpokenToInMqtt311) {
  test::Watchdog watchdog(120);
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  listen(listener, 4);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> levels;
  std::string published;
  std::thread broker([&] {
    const double until = MonotonicSeconds() + kBound;
    while (MonotonicSeconds() < until && published.find("p/reading") == std::string::npos) {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      std::string in;
      while (MonotonicSeconds() < until && in.size() < 9) {
        pollfd r{fd, POLLIN, 0};
        if (poll(&r, 1, 100) <= 0) continue;
        char block[512];
        const ssize_t n = read(fd, block, sizeof block);
        if (n <= 0) break;
        in.append(block, static_cast<std::size_t>(n));
      }
      const std::size_t header = in.size() > 1 && (static_cast<unsigned char>(in[1]) & 0x80) ? 3 : 2;
      const int level = in.size() > header + 6 ? in[header + 6] : 0;
      levels.push_back(level);
      if (level != 4) {
        WriteAll(fd, std::string("\x20\x02\x00\x01", 4), until);  // unacceptable protocol version
        close(fd);
        continue;
      }
      WriteAll(fd, std::string("\x20\x02\x00\x00", 4), until);
      while (MonotonicSeconds() < until && published.find("p/reading") == std::string::npos) {
        pollfd r{fd, POLLIN, 0};
        if (poll(&r, 1, 100) <= 0) continue;
        char block[512];
        const ssize_t n = read(fd, block, sizeof block);
        if (n <= 0) break;
        published.append(block, static_cast<std::size_t>(n));
      }
      close(fd);
    }
  });
  auto problems = std::make_shared<OutletProblems>();
  {
    MqttSettings s;
    s.Host = "127.0.0.1";
    s.Port = ntohs(a.sin_port);
    s.Prefix = "p";
    MqttClient::Timing quick;
    quick.EndSeconds = 0.5;
    MqttClient client(s, problems, quick);
    client.Publish(OneReading());
    broker.join();
  }
  close(listener);
  EXPECT_EQ(levels, (std::vector<int>{5, 4}));
  EXPECT_NE(published.find(LiveEventJson(OneReading())), std::string::npos);
  EXPECT_TRUE(problems->Take().empty()) << "an older broker is no fault";
}

// The same attacks over TLS, whose bytes cannot be read before the library
// decrypts them: openssl's own TLS server, under a CA of the test's, sends
// the CONNACK and then the attack as its input; the connection is ended
// within the allowance of what the outlet itself sent for.
class TlsAttacker {
 public:
  explicit TlsAttacker(std::string attack) : attack_(std::move(attack)), port_(test::FreeLoopbackPort()) {
    const test::CommandResult made = test::RunCommand(
        "cd " + test::ShellQuote(dir_.Path()) +
        " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=vtx-test-ca -keyout ca.key -out ca.pem"
        " && openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key -out server.csr"
        " && printf 'subjectAltName=DNS:localhost\\n' > san.ext"
        " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile san.ext"
        " -out server.pem");
    if (made.Status != 0) {
      problem_ = "openssl: " + made.Output;
      return;
    }
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    const std::string accept = "127.0.0.1:" + std::to_string(port_);
    const std::string cert = dir_.PathOf("server.pem"), key = dir_.PathOf("server.key");
    std::vector<std::string> args = {"openssl", "s_server", "-quiet", "-naccept", "1", "-accept",
                                     accept,    "-cert",    cert,     "-key",     key};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    input_ = in[1];
    fcntl(input_, F_SETFL, O_NONBLOCK);
    // Listening, within a bound.
    for (int i = 0; i < 500 && !Listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    writer_ = std::thread([this] { Feed(); });
  }
  ~TlsAttacker() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
    if (input_ >= 0) close(input_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int Port() const { return port_; }
  std::string CaFile() const { return dir_.PathOf("ca.pem"); }
  const std::string& Problem() const { return problem_; }
  bool ClientHungUp() const { return hungUp_; }

 private:
  // Read from the kernel's table, not by connecting: the server takes one
  // connection only, the client's.
  bool Listening() const {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", static_cast<unsigned>(port_));
    std::ifstream in("/proc/net/tcp");
    std::string line;
    while (std::getline(in, line))
      if (line.find(local) != std::string::npos && line.find(" 0A ") != std::string::npos) return true;
    return false;
  }
  // The server passes its input on once the client's handshake is done.
  void Feed() {
    const double until = MonotonicSeconds() + kBound;
    std::size_t done = 0;
    while (!stop_ && done < attack_.size() && MonotonicSeconds() < until) {
      pollfd p{input_, POLLOUT, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = write(input_, attack_.data() + done, std::min<std::size_t>(attack_.size() - done, 65536));
      if (n < 0 && errno == EAGAIN) continue;
      if (n <= 0) {
        hungUp_ = true;
        return;
      }
      done += static_cast<std::size_t>(n);
    }
  }

  test::TempDirectory dir_{test::TempDirectory::Enter::No};
  std::string attack_;
  int port_;
  pid_t pid_ = -1;
  int input_ = -1;
  std::string problem_;
  std::thread writer_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> hungUp_{false};
};

std::string TlsFlood() {
  std::string attack("\x20\x03\x00\x00\x00", 5);  // CONNACK, MQTT 5
  const std::string payload(1000, 'x');
  for (int i = 0; i < 100000; ++i) attack += PublishPacket("p/status", 2, true, payload, i % 65535 + 1);
  return attack;
}

std::string TlsHugePacket() {
  std::string attack("\x20\x03\x00\x00\x00", 5);
  attack += std::string(1, '\x30') + Length(268435455);
  attack += std::string(100u * 1024 * 1024, 'y');
  return attack;
}

struct TlsAttackCase {
  const char* Name;
  std::string (*Attack)();
  const char* Said;
};
void PrintTo(const TlsAttackCase& c, std::ostream* os) { *os << c.Name; }

class TlsHostileBrokerTest : public ::testing::TestWithParam<TlsAttackCase> {
 protected:
  test::Watchdog watchdog_{120};
};

TEST_P(TlsHostileBrokerTest, EndsTheConnectionWithinBoundedMemory) {
  // Under AddressSanitizer the client runs in a forked child whose peak size
  // is the sanitizer's shadow and quarantine, not the client's, and whose
  // client thread has been seen never to connect: the bound and the
  // reconnection are checked in the ordinary build.
  if (test::kUnderAddressSanitizer) GTEST_SKIP() << "measured in the ordinary build";
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  {
    TlsAttacker broker(GetParam().Attack());
    ASSERT_EQ(broker.Problem(), "");
    MqttSettings s;
    s.Host = "localhost";
    s.Port = broker.Port();
    s.Prefix = "p";
    s.Tls = true;
    s.CaFile = broker.CaFile();
    const ChildOutcome out = RunClientInChild(s);
    ASSERT_TRUE(out.Finished) << "the client did not finish within its bound";
    EXPECT_LT(out.PeakGrowthKb, 16 * 1024) << "peak resident memory grew by " << out.PeakGrowthKb << " kB";
    EXPECT_EQ(out.Problem, "MQTT: localhost:" + std::to_string(broker.Port()) + " " + GetParam().Said);
  }
  sigaction(SIGPIPE, &old, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, TlsHostileBrokerTest,
    ::testing::Values(TlsAttackCase{"QoS2Flood", TlsFlood, "sent a message at QoS 2, over the QoS 0 subscribed"},
                      TlsAttackCase{"ThePacketOfTheLargestLength", TlsHugePacket, "sent more than vtx takes"}),
    [](const ::testing::TestParamInfo<TlsAttackCase>& info) { return std::string(info.param.Name); });

// The guard's rules on the bytes themselves, however they are cut.
TEST(BrokerPacketGuard, PassesWholeSmallPacketsAndStopsAtTheFirstItDoesNotTake) {
  const std::string puback("\x40\x02\x00\x07", 4);
  const std::string status = PublishPacket("p/status", 0, false, "online", 0);
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Passed;
    const char* Why;
  };
  const std::vector<Case> cases = {
      {"acknowledgements and a status", puback + status + puback, puback + status + puback, ""},
      {"a packet still arriving waits", puback + status.substr(0, 5), puback, ""},
      {"the length is said before the body", std::string("\x30\x81\x80\x01", 4), "",
       "sent a packet of 16389 bytes, over the 4096 taken"},
      {"a length of five bytes", std::string("\x30\xff\xff\xff\xff\x01", 6), "",
       "sent a packet whose length cannot be read"},
      {"QoS 1 on the status", puback + PublishPacket("p/status", 1, false, "online", 3), puback,
       "sent a message at QoS 1, over the QoS 0 subscribed"},
      {"another topic", PublishPacket("p/statusx", 0, false, "", 0), "",
       "sent a message on p/statusx, not subscribed to"},
      {"a topic that is no text", PublishPacket(std::string("a\x1b[2J", 5), 0, false, "", 0), "",
       "sent a message on a?[2J, not subscribed to"},
  };
  for (const Case& c : cases) {
    for (std::size_t cut : {std::size_t{1}, c.Bytes.size()}) {
      BrokerPacketGuard guard(4096, "p/status");
      std::string passed, why;
      bool ok = true;
      for (std::size_t at = 0; ok && at < c.Bytes.size(); at += cut)
        ok = guard.Take(c.Bytes.data() + at, std::min(cut, c.Bytes.size() - at), passed, why);
      EXPECT_EQ(ok, std::string(c.Why).empty()) << c.Name << ", in pieces of " << cut;
      EXPECT_EQ(why, c.Why) << c.Name << ", in pieces of " << cut;
      EXPECT_EQ(passed, c.Passed) << c.Name << ", in pieces of " << cut;
    }
  }
}

}  // namespace
}  // namespace vtx
