// The receiver against a real gpsd fed by gpsfake, against no gpsd, and
// against a peer of the test's own that talks nonsense: the fix, its kind,
// altitude and error; a fix that goes stale on the receiver's clock (the
// test's, never the wall clock) and is found again from a gpsd that comes
// back; nothing that hangs the caller or the receiver's end.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gps/gpsd_receiver.h"
#include "platform/gps/linux_gps.h"
#include "tests/support/gpsfake_session.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/watchdog.h"

namespace vtx {
namespace {

using test::GpsfakeSession;
using test::NmeaFix;

// Bounded: true once done() holds, false after seconds.
bool WaitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The receiver's clock, moved by the test alone.
struct TestClock {
  std::atomic<double> Now{1000};
  std::function<double()> Function() {
    return [this] { return Now.load(); };
  }
};

GpsdReceiver::Options QuickOptions(TestClock& clock) {
  GpsdReceiver::Options options;
  options.RetrySeconds = 0.2;
  // Longer than any bound of the tests: a thread that does not end when
  // asked holds the end up, and the test fails, rather than being left
  // behind unseen.
  options.StopSeconds = 60;
  options.Clock = clock.Function();
  return options;
}

GpsdAddress Loopback(int port) { return {"127.0.0.1", std::to_string(port)}; }

// Destroys the receiver on a thread of its own; true when that returned
// within seconds (a receiver that hangs is left behind, and the test fails).
bool DestroyedWithin(std::unique_ptr<GpsReceiver> receiver, double seconds) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ended = done->get_future();
  std::thread([receiver = std::move(receiver), done]() mutable {
    receiver.reset();
    done->set_value();
  }).detach();
  return ended.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

const NmeaFix kWestminster{51.501233, -0.12345, 31.4};

struct FixCase {
  const char* Name;
  NmeaFix Fix;
  GpsFixKind Kind;
  std::optional<double> Altitude;
};
void PrintTo(const FixCase& c, std::ostream* os) { *os << c.Name; }

class GpsdFix : public ::testing::TestWithParam<FixCase> {};

TEST_P(GpsdFix, IsThePositionWithItsKindAltitudeAndError) {
  test::Watchdog watchdog(60);
  const FixCase& c = GetParam();
  GpsfakeSession gpsd({.Fix = c.Fix});
  ASSERT_EQ(gpsd.Problem(), "");
  TestClock clock;
  auto receiver = std::make_unique<GpsdReceiver>(Loopback(gpsd.Port()), QuickOptions(clock));
  // gpsd's first reports of a fix lack the altitude, and it tells a 3D
  // fix now and then among the 2D ones: the newest report of the kind
  // looked for is the position.
  std::optional<GpsPosition> position;
  ASSERT_TRUE(WaitFor(
      [&] {
        position = receiver->Position();
        return position && position->Fix == c.Kind && position->AltitudeM.has_value() == c.Altitude.has_value();
      },
      20))
      << receiver->Problem() << gpsd.Output();
  const GpsPosition p = *position;
  EXPECT_NEAR(p.Latitude, c.Fix.Latitude, 5e-5);
  EXPECT_NEAR(p.Longitude, c.Fix.Longitude, 5e-5);
  if (c.Altitude) {
    EXPECT_NEAR(*p.AltitudeM, *c.Altitude, 0.05);
  }
  // gpsd's estimate from the log's HDOP: there, and a few metres.
  ASSERT_TRUE(p.HorizontalErrorM.has_value());
  EXPECT_GT(*p.HorizontalErrorM, 0);
  EXPECT_LT(*p.HorizontalErrorM, 100);
  EXPECT_EQ(receiver->Problem(), "");
  EXPECT_TRUE(DestroyedWithin(std::move(receiver), 5)) << "the receiver did not end while connected";
}

INSTANTIATE_TEST_SUITE_P(All, GpsdFix,
                         ::testing::Values(FixCase{"ThreeD", kWestminster, GpsFixKind::ThreeD, 31.4},
                                           FixCase{"TwoD", NmeaFix{-33.856784, 151.215297, 0, false}, GpsFixKind::TwoD,
                                                   std::nullopt}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GpsdReceiver, ALogWithoutAFixGivesNoPosition) {
  test::Watchdog watchdog(60);
  GpsfakeSession gpsd({.Fix = std::nullopt});
  ASSERT_EQ(gpsd.Problem(), "");
  TestClock clock;
  GpsdReceiver receiver(Loopback(gpsd.Port()), QuickOptions(clock));
  // A dozen messages: the log has gone round a few times.
  ASSERT_TRUE(WaitFor([&] { return receiver.Messages() >= 12; }, 20)) << receiver.Problem() << gpsd.Output();
  EXPECT_EQ(receiver.Position(), std::nullopt);
  EXPECT_EQ(receiver.Problem(), "");
}

TEST(GpsdReceiver, AFixGoesStaleOnItsClockAndAGpsdBackOnThePortIsReadAgain) {
  test::Watchdog watchdog(90);
  GpsfakeSession gpsd({.Fix = kWestminster});
  ASSERT_EQ(gpsd.Problem(), "");
  TestClock clock;
  GpsdReceiver receiver(Loopback(gpsd.Port()), QuickOptions(clock));
  ASSERT_TRUE(WaitFor([&] { return receiver.Position().has_value(); }, 20)) << receiver.Problem();
  // Still fresh at the bound, stale past it.
  clock.Now = clock.Now + kGpsFixFreshSeconds;
  EXPECT_TRUE(receiver.Position().has_value());

  gpsd.Kill();
  clock.Now = clock.Now + 1;
  EXPECT_EQ(receiver.Position(), std::nullopt);
  ASSERT_TRUE(WaitFor([&] { return !receiver.Problem().empty(); }, 10));
  EXPECT_NE(receiver.Problem().find("gpsd at 127.0.0.1:" + std::to_string(gpsd.Port())), std::string::npos)
      << receiver.Problem();
  const int sessions = receiver.Sessions();

  ASSERT_TRUE(gpsd.Start()) << gpsd.Output();
  ASSERT_TRUE(WaitFor([&] { return receiver.Position().has_value(); }, 20)) << receiver.Problem();
  EXPECT_GT(receiver.Sessions(), sessions);
  EXPECT_NEAR(receiver.Position()->Latitude, kWestminster.Latitude, 5e-5);
  EXPECT_EQ(receiver.Problem(), "");
}

TEST(GpsdReceiver, NoGpsdOnThePortIsNoPositionAndSaid) {
  test::Watchdog watchdog(30);
  TestClock clock;
  const int port = test::FreeLoopbackPort();
  auto receiver = std::make_unique<GpsdReceiver>(Loopback(port), QuickOptions(clock));
  ASSERT_TRUE(WaitFor([&] { return !receiver->Problem().empty(); }, 10));
  EXPECT_EQ(receiver->Position(), std::nullopt);
  EXPECT_EQ(receiver->Problem().rfind("VTX_GPSD: gpsd at 127.0.0.1:" + std::to_string(port) + " does not answer", 0),
            0u)
      << receiver->Problem();
  EXPECT_EQ(receiver->Sessions(), 0);
  EXPECT_TRUE(DestroyedWithin(std::move(receiver), 5));
}

TEST(GpsdReceiver, EndsAtOnceWhilePausingBeforeTheNextTry) {
  test::Watchdog watchdog(30);
  TestClock clock;
  GpsdReceiver::Options options = QuickOptions(clock);
  options.RetrySeconds = 600;
  auto receiver = std::make_unique<GpsdReceiver>(Loopback(test::FreeLoopbackPort()), options);
  ASSERT_TRUE(WaitFor([&] { return !receiver->Problem().empty(); }, 10));
  EXPECT_TRUE(DestroyedWithin(std::move(receiver), 3)) << "the pause before the next try held the end up";
}

TEST(GpsdReceiver, WithoutItsLibraryThereIsNoPositionAndTheReasonIsSaid) {
  test::Watchdog watchdog(30);
  TestClock clock;
  GpsLibrary missing("libvtx-no-such-gps.so.1");
  GpsdReceiver::Options options = QuickOptions(clock);
  options.Library = &missing;
  auto receiver = std::make_unique<GpsdReceiver>(Loopback(test::FreeLoopbackPort()), options);
  ASSERT_TRUE(WaitFor([&] { return !receiver->Problem().empty(); }, 10));
  EXPECT_EQ(receiver->Problem().rfind("VTX_GPSD: libvtx-no-such-gps.so.1 cannot be loaded", 0), 0u)
      << receiver->Problem();
  EXPECT_EQ(receiver->Position(), std::nullopt);
  EXPECT_EQ(missing.Opens(), 1);
  EXPECT_TRUE(DestroyedWithin(std::move(receiver), 3));
}

TEST(GpsdReceiver, TheProgramsReceiverTakesTheAddressAndAnUnusableOneSaysWhy) {
  test::Watchdog watchdog(60);
  GpsfakeSession gpsd({.Fix = kWestminster});
  ASSERT_EQ(gpsd.Problem(), "");
  std::unique_ptr<GpsReceiver> receiver = MakeGpsdReceiver(gpsd.Address());
  EXPECT_TRUE(WaitFor([&] { return receiver->Position().has_value(); }, 20)) << receiver->Problem();

  std::unique_ptr<GpsReceiver> unusable = MakeGpsdReceiver("localhost");
  EXPECT_EQ(unusable->Position(), std::nullopt);
  EXPECT_EQ(unusable->Problem(), GpsdAddressProblem("localhost"));
}

// A peer on a loopback port of its own that sends every connection the
// same bytes, then keeps it open, or closes it.
class NonsensePeer {
 public:
  NonsensePeer(std::string bytes, bool close) : bytes_(std::move(bytes)), close_(close) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t size = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    listen(listener_, 8);
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
  }
  ~NonsensePeer() {
    [[maybe_unused]] const ssize_t rang = write(stop_[1], "x", 1);
    thread_.join();
    for (const int fd : open_) close(fd);
    close(listener_);
    close(stop_[0]);
    close(stop_[1]);
  }
  int Port() const { return port_; }
  int Connections() const { return connections_; }
  // More bytes to every connection kept open.
  void Send(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const int fd : open_) [[maybe_unused]] const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

 private:
  void Serve() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, 10000) <= 0 || fds[1].revents) return;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++connections_;
      [[maybe_unused]] const ssize_t sent = send(fd, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
      std::lock_guard<std::mutex> lock(mutex_);
      if (close_) close(fd);
      else open_.push_back(fd);
    }
  }
  std::string bytes_;
  bool close_;
  int listener_ = -1, port_ = 0;
  int stop_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<int> open_;
  std::thread thread_;
};

struct NonsenseCase {
  const char* Name;
  std::string Bytes;
  bool Close;
};
void PrintTo(const NonsenseCase& c, std::ostream* os) { *os << c.Name; }

class GpsdNonsense : public ::testing::TestWithParam<NonsenseCase> {};

// Whatever the peer sends, the receiver gives no position, ends the
// session (a silent one after SilentSeconds) and tries again, and ends at
// once when asked.
TEST_P(GpsdNonsense, IsNoPositionAndTheSessionIsTriedAgain) {
  test::Watchdog watchdog(60);
  const NonsenseCase& c = GetParam();
  NonsensePeer peer(c.Bytes, c.Close);
  TestClock clock;
  GpsdReceiver::Options options = QuickOptions(clock);
  options.SilentSeconds = 0.5;
  auto receiver = std::make_unique<GpsdReceiver>(Loopback(peer.Port()), options);
  ASSERT_TRUE(WaitFor([&] { return peer.Connections() >= 3; }, 20)) << receiver->Problem();
  EXPECT_EQ(receiver->Position(), std::nullopt);
  EXPECT_TRUE(DestroyedWithin(std::move(receiver), 5));
}

INSTANTIATE_TEST_SUITE_P(
    All, GpsdNonsense,
    ::testing::Values(NonsenseCase{"LinesOfNoise", "hello\r\n\x01\x02\xff nonsense\n{not json\n[1,2\n", false},
                      NonsenseCase{"JsonOfAnotherShape",
                                   "{\"class\":\"TPV\",\"mode\":3,\"lat\":\"north\",\"lon\":[1,2]}\n", false},
                      NonsenseCase{"ALineThatNeverEnds", std::string(20000, 'x'), false},
                      NonsenseCase{"HalfAFixThenSilence", "{\"class\":\"TPV\",\"mode\":3,\"lat\":51.5", false},
                      NonsenseCase{"NoiseThenGone", "garbage\n", true},
                      // gpsd's greeting, then nothing: a gpsd whose machine
                      // went away without closing the connection.
                      NonsenseCase{"AGreetingThenSilence",
                                   "{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"3.22\","
                                   "\"proto_major\":3,\"proto_minor\":14}\n",
                                   false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

// gpsd's other reports (the sky, the device, a report without a fix) do not
// make the last fix any younger.
TEST(GpsdReceiver, OnlyANewFixRenewsThePosition) {
  test::Watchdog watchdog(30);
  NonsensePeer peer(
      "{\"class\":\"TPV\",\"device\":\"/dev/gps\",\"mode\":3,\"lat\":51.5,\"lon\":-0.12,"
      "\"altMSL\":31.4,\"eph\":10.0}\n",
      false);
  TestClock clock;
  GpsdReceiver receiver(Loopback(peer.Port()), QuickOptions(clock));
  ASSERT_TRUE(WaitFor([&] { return receiver.Position().has_value(); }, 10)) << receiver.Problem();
  EXPECT_EQ(*receiver.Position(), (GpsPosition{GpsFixKind::ThreeD, 51.5, -0.12, 31.4, 10.0}));
  const int messages = receiver.Messages();

  clock.Now = clock.Now + kGpsFixFreshSeconds + 1;
  peer.Send(
      "{\"class\":\"SKY\",\"device\":\"/dev/gps\",\"hdop\":0.9,\"satellites\":[]}\n"
      "{\"class\":\"DEVICE\",\"path\":\"/dev/gps\",\"driver\":\"NMEA0183\"}\n"
      "{\"class\":\"TPV\",\"device\":\"/dev/gps\",\"mode\":1}\n");
  ASSERT_TRUE(WaitFor([&] { return receiver.Messages() >= messages + 3; }, 10)) << receiver.Messages();
  EXPECT_EQ(receiver.Position(), std::nullopt);
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

// A listener whose queue is full and that never accepts: the kernel drops
// every further connection's SYN, so a connect to it waits as one to a
// host that never answers.
class FullListener {
 public:
  FullListener() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t size = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    listen(listener_, 0);
    // The first connection, made whole before going on, fills the queue;
    // the others only keep the kernel's SYNs busy.
    for (int i = 0; i < 4; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (i == 0 ? 0 : SOCK_NONBLOCK), 0);
      connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      fillers_.push_back(fd);
    }
  }
  ~FullListener() {
    for (const int fd : fillers_) close(fd);
    close(listener_);
  }
  int Port() const { return port_; }

 private:
  int listener_ = -1, port_ = 0;
  std::vector<int> fillers_;
};

TEST(GpsdReceiver, AGpsdThatNeverAnswersTheConnectHoldsNeitherTheCallerNorTheEnd) {
  test::Watchdog watchdog(30);
  FullListener silent;
  TestClock clock;
  GpsdReceiver::Options options = QuickOptions(clock);
  options.StopSeconds = 1;
  auto receiver = std::make_unique<GpsdReceiver>(Loopback(silent.Port()), options);
  // A moment for the thread to be in its connect (the test holds without).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(receiver->Position(), std::nullopt);
  EXPECT_EQ(receiver->Sessions(), 0);
  EXPECT_TRUE(DestroyedWithin(std::move(receiver), 5));
}

}  // namespace
}  // namespace vtx
