// The client thread: connect, session, back-off, over again. Within a
// session it waits in poll() on the broker's socket and on an eventfd that
// Publish rings, and drives libmosquitto's read, write and housekeeping
// steps itself, so a new message goes out at once and an idle session
// costs a wake-up a second. Each session has a fresh client object: what
// was in flight when a connection broke is sent again, from the memory, in
// its order.
#include "platform/live/mqtt_client.h"

#include <fcntl.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/live/mqtt_packet_guard.h"
#include "platform/live/mqtt_topics.h"

namespace vtx {

struct MosquittoFunctions {
  decltype(&::mosquitto_lib_init) LibInit = nullptr;
  decltype(&::mosquitto_new) New = nullptr;
  decltype(&::mosquitto_destroy) Destroy = nullptr;
  decltype(&::mosquitto_will_set) WillSet = nullptr;
  decltype(&::mosquitto_username_pw_set) UsernamePwSet = nullptr;
  decltype(&::mosquitto_tls_set) TlsSet = nullptr;
  decltype(&::mosquitto_int_option) IntOption = nullptr;
  decltype(&::mosquitto_strerror) Strerror = nullptr;
  decltype(&::mosquitto_connack_string) ConnackString = nullptr;
  decltype(&::mosquitto_publish) Publish = nullptr;
  decltype(&::mosquitto_connect) Connect = nullptr;
  decltype(&::mosquitto_disconnect) Disconnect = nullptr;
  decltype(&::mosquitto_socket) Socket = nullptr;
  decltype(&::mosquitto_want_write) WantWrite = nullptr;
  decltype(&::mosquitto_loop_read) LoopRead = nullptr;
  decltype(&::mosquitto_loop_write) LoopWrite = nullptr;
  decltype(&::mosquitto_loop_misc) LoopMisc = nullptr;
  decltype(&::mosquitto_connect_bind_v5) ConnectV5 = nullptr;
  decltype(&::mosquitto_connect_v5_callback_set) ConnectV5CallbackSet = nullptr;
  decltype(&::mosquitto_disconnect_v5_callback_set) DisconnectV5CallbackSet = nullptr;
  decltype(&::mosquitto_publish_v5_callback_set) PublishV5CallbackSet = nullptr;
  decltype(&::mosquitto_message_v5_callback_set) MessageV5CallbackSet = nullptr;
  decltype(&::mosquitto_log_callback_set) LogCallbackSet = nullptr;
  decltype(&::mosquitto_subscribe) Subscribe = nullptr;
  decltype(&::mosquitto_property_add_int32) PropertyAddInt32 = nullptr;
  decltype(&::mosquitto_property_free_all) PropertyFreeAll = nullptr;
  decltype(&::mosquitto_reason_string) ReasonString = nullptr;
  decltype(&::mosquitto_ssl_get) SslGet = nullptr;
};

MosquittoLibrary::MosquittoLibrary(const std::string& soname)
    : LibraryFunctions(soname, [](Functions& t) -> std::vector<SharedLibrary::Symbol> {
        return {LibraryFunction("mosquitto_lib_init", t.LibInit),
                LibraryFunction("mosquitto_new", t.New),
                LibraryFunction("mosquitto_destroy", t.Destroy),
                LibraryFunction("mosquitto_will_set", t.WillSet),
                LibraryFunction("mosquitto_username_pw_set", t.UsernamePwSet),
                LibraryFunction("mosquitto_tls_set", t.TlsSet),
                LibraryFunction("mosquitto_int_option", t.IntOption),
                LibraryFunction("mosquitto_strerror", t.Strerror),
                LibraryFunction("mosquitto_connack_string", t.ConnackString),
                LibraryFunction("mosquitto_publish", t.Publish),
                LibraryFunction("mosquitto_connect", t.Connect),
                LibraryFunction("mosquitto_disconnect", t.Disconnect),
                LibraryFunction("mosquitto_socket", t.Socket),
                LibraryFunction("mosquitto_want_write", t.WantWrite),
                LibraryFunction("mosquitto_loop_read", t.LoopRead),
                LibraryFunction("mosquitto_loop_write", t.LoopWrite),
                LibraryFunction("mosquitto_loop_misc", t.LoopMisc),
                LibraryFunction("mosquitto_connect_bind_v5", t.ConnectV5),
                LibraryFunction("mosquitto_connect_v5_callback_set", t.ConnectV5CallbackSet),
                LibraryFunction("mosquitto_disconnect_v5_callback_set", t.DisconnectV5CallbackSet),
                LibraryFunction("mosquitto_publish_v5_callback_set", t.PublishV5CallbackSet),
                LibraryFunction("mosquitto_message_v5_callback_set", t.MessageV5CallbackSet),
                LibraryFunction("mosquitto_log_callback_set", t.LogCallbackSet),
                LibraryFunction("mosquitto_subscribe", t.Subscribe),
                LibraryFunction("mosquitto_property_add_int32", t.PropertyAddInt32),
                LibraryFunction("mosquitto_property_free_all", t.PropertyFreeAll),
                LibraryFunction("mosquitto_reason_string", t.ReasonString),
                LibraryFunction("mosquitto_ssl_get", t.SslGet)};
      }) {}

MosquittoLibrary::~MosquittoLibrary() = default;

MosquittoLibrary& MosquittoLibrary::Program() {
  // Never destroyed: a thread still running at exit may yet call through
  // the table, as it could call the library itself.
  static MosquittoLibrary* const library = new MosquittoLibrary;
  return *library;
}

bool MosquittoLibrary::Load() {
  if (!library_.Load()) return false;
  std::call_once(initialised_, [this] { functions_->LibInit(); });
  return true;
}

bool LoadMqttLibrary(std::string& problem, MosquittoLibrary& library) {
  if (library.Load()) return true;
  problem = "VTX_MQTT: " + library.Problem();
  return false;
}

namespace {

// OpenSSL's words for a certificate the TLS handshake refused, from the
// library libmosquitto has already loaded.
constexpr long X509_V_ERR_UNSPECIFIED = 1;
struct SslFunctions {
  long (*GetVerifyResult)(const void* ssl) = nullptr;
  const char* (*VerifyErrorString)(long code) = nullptr;
};

class SslLibrary : public LibraryFunctions<SslFunctions> {
 public:
  SslLibrary()
      : LibraryFunctions("libssl.so.3", [](Functions& t) -> std::vector<SharedLibrary::Symbol> {
          return {LibraryFunction("SSL_get_verify_result", t.GetVerifyResult),
                  LibraryFunction("X509_verify_cert_error_string", t.VerifyErrorString)};
        }) {}
  static SslLibrary& Program() {
    static SslLibrary* const library = new SslLibrary;  // never destroyed, as the broker's
    return *library;
  }
};

}  // namespace

struct MqttClient::State {
  State(MqttSettings s, std::shared_ptr<OutletProblems> p, Timing t, const MosquittoLibrary::Functions* c)
      : settings(std::move(s)), problems(std::move(p)), timing(t), call(c) {}

  struct Held {
    std::string Topic, Payload, Unit;
    bool Retain = false;
    int Mid = -1;
    bool Acked = false;
  };

  const MqttSettings settings;
  const std::shared_ptr<OutletProblems> problems;
  const Timing timing;
  const MosquittoLibrary::Functions* const call;  // null: the library did not load
  std::string instance;
  int wake = -1;

  // Recursive: libmosquitto calls back (a QoS 0 message is done as it is
  // written) from within the calls the thread makes while holding it.
  mutable std::recursive_mutex mutex;
  mutable std::condition_variable_any changed;
  std::deque<Held> held;
  std::size_t sent = 0;     // held[0, sent) are published in this session
  std::size_t dropped = 0;  // held too long, or refused by the broker
  bool quit = false;
  bool finished = false;
  bool dropping = false;

  // The thread's own.
  bool v5 = true;  // MQTT 5 until a broker says it has only 3.1.1
  bool connected = false;
  bool lost = false;
  int refused = 0;
  int offlineMid = -1;
  bool offlineAcked = false;
  std::string lastUnit;                 // of the newest message handed out
  std::string announcedUnit;            // in this session's discovery messages
  std::string violation;                // what the broker sent that ends the session
  std::string ended;                    // the broker's reason for ending the session
  std::string tlsError;                 // OpenSSL's, in this session
  std::vector<std::string> othersSeen;  // other instances found online

  bool Quitting() {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return quit;
  }
  std::string Broker() const { return settings.Host + ":" + std::to_string(settings.Port); }
  void Fail(const std::string& text) { problems->Fail(MqttClient::kOutlet, text); }
  void Acked(int mid, int reason) {
    if (mid == offlineMid) offlineAcked = true;
    std::lock_guard<std::recursive_mutex> lock(mutex);
    for (std::size_t i = 0; i < sent; ++i) {
      if (held[i].Mid != mid) continue;
      held[i].Acked = true;
      // A message the broker will not take (its access list denies the
      // topic) is given up: sending it again would be refused again.
      if (reason >= 0x80) {
        ++dropped;
        problems->Fail(MqttClient::kOutlet, "MQTT: " + Broker() + " refuses messages on " + held[i].Topic + ": " +
                                                call->ReasonString(reason));
      } else {
        problems->Clear(MqttClient::kOutlet, "MQTT: " + Broker() + " takes the messages again");
      }
    }
    while (sent > 0 && held.front().Acked) {
      held.pop_front();
      --sent;
    }
    changed.notify_all();
  }
};

namespace {

using State = MqttClient::State;

void OnConnect(mosquitto*, void* obj, int rc, int, const mosquitto_property*) {
  auto* st = static_cast<State*>(obj);
  if (rc == 0) st->connected = true;
  else st->refused = rc;
}
void OnDisconnect(mosquitto*, void* obj, int rc, const mosquitto_property*) {
  auto* st = static_cast<State*>(obj);
  st->connected = false;
  st->lost = true;
  // MQTT 5: the broker's own DISCONNECT with a reason (rc is then its code).
  if (st->v5 && rc >= 0x80) st->ended = st->call->ReasonString(rc);
}
void OnPublish(mosquitto*, void* obj, int mid, int reason, const mosquitto_property*) {
  static_cast<State*>(obj)->Acked(mid, reason);
}

// The status topic is the only one subscribed to, at QoS 0: what a broker
// sends on it is another instance's status (or this one's own).
void OnMessage(mosquitto*, void* obj, const mosquitto_message* message, const mosquitto_property*) {
  auto* st = static_cast<State*>(obj);
  const std::string topic = message->topic ? message->topic : "";
  if (topic != StatusTopic(st->settings.Prefix)) {
    st->violation = "sent a message on " + ShownText(topic) + ", not subscribed to";
    return;
  }
  if (message->qos != 0) {
    st->violation = "sent a message at QoS " + std::to_string(message->qos) + ", over the QoS 0 subscribed";
    return;
  }
  const std::string payload(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
  const std::optional<StatusSeen> seen = ReadStatusPayload(payload);
  if (!seen || !seen->Online || seen->Instance == st->instance) return;
  const std::string other = seen->Instance.empty() ? "another vtx" : "vtx " + ShownText(seen->Instance);
  if (std::find(st->othersSeen.begin(), st->othersSeen.end(), other) != st->othersSeen.end()) return;
  st->othersSeen.push_back(other);
  st->problems->Report("MQTT: " + other + " is online on " + st->settings.Prefix + " too: their messages mix");
}

// The library's log: the one place a QoS 2 PUBLISH is seen as it arrives
// (it reaches OnMessage only after its PUBREL), and OpenSSL's reason for a
// failed handshake.
void OnLog(mosquitto* m, void* obj, int, const char* text) {
  auto* st = static_cast<State*>(obj);
  const std::string line = text ? text : "";
  if (const std::size_t at = line.find(" received PUBLISH (d"); at != std::string::npos) {
    int dup = 0, qos = 0;
    if (std::sscanf(line.c_str() + at, " received PUBLISH (d%d, q%d", &dup, &qos) == 2 && qos != 0)
      st->violation = "sent a message at QoS " + std::to_string(qos) + ", over the QoS 0 subscribed";
  } else if (line.rfind("OpenSSL Error", 0) == 0 && st->tlsError.empty()) {
    std::string reason = line.substr(line.rfind(':') + 1);
    SslLibrary& ssl = SslLibrary::Program();
    if (void* session = st->call->SslGet(m); session && ssl.Load()) {
      const long verify = ssl.Call().GetVerifyResult(session);
      // libmosquitto checks the host name itself, after OpenSSL has found
      // the chain good, and fails it without a reason of its own.
      if (verify == X509_V_ERR_UNSPECIFIED) reason = "the certificate is not for " + st->settings.Host;
      else if (verify != 0) reason = ssl.Call().VerifyErrorString(verify);
    }
    st->tlsError = reason;
  }
}

void RingWake(int fd) {
  const std::uint64_t one = 1;
  const ssize_t n = write(fd, &one, sizeof one);
  (void)n;  // a full count leaves the eventfd ready all the same
}

mosquitto* NewClient(State& st) {
  const MqttSettings& s = st.settings;
  mosquitto* m = st.call->New(nullptr, true, &st);
  if (!m) return nullptr;
  st.call->IntOption(m, MOSQ_OPT_PROTOCOL_VERSION, st.v5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
  st.call->ConnectV5CallbackSet(m, OnConnect);
  st.call->DisconnectV5CallbackSet(m, OnDisconnect);
  st.call->PublishV5CallbackSet(m, OnPublish);
  st.call->MessageV5CallbackSet(m, OnMessage);
  st.call->LogCallbackSet(m, OnLog);
  const std::string status = StatusTopic(s.Prefix);
  const std::string offline = StatusPayload(false, st.instance);
  st.call->WillSet(m, status.c_str(), static_cast<int>(offline.size()), offline.data(), 1, true);
  if (!s.User.empty()) st.call->UsernamePwSet(m, s.User.c_str(), s.Password.empty() ? nullptr : s.Password.c_str());
  if (s.Tls) {
    int rc = MOSQ_ERR_SUCCESS;
    if (!s.CaFile.empty()) rc = st.call->TlsSet(m, s.CaFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    else rc = st.call->IntOption(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    if (rc != MOSQ_ERR_SUCCESS) {
      st.Fail("MQTT: TLS cannot be set up: " + std::string(st.call->Strerror(rc)));
      st.call->Destroy(m);
      return nullptr;
    }
  }
  return m;
}

int Connect(State& st, mosquitto* m) {
  const MqttSettings& s = st.settings;
  if (!st.v5) return st.call->Connect(m, s.Host.c_str(), s.Port, st.timing.KeepAliveSeconds);
  // MQTT 5 lets the broker know the largest packet taken.
  mosquitto_property* properties = nullptr;
  st.call->PropertyAddInt32(&properties, MQTT_PROP_MAXIMUM_PACKET_SIZE,
                            static_cast<std::uint32_t>(MqttClient::kMaxPacket));
  const int rc = st.call->ConnectV5(m, s.Host.c_str(), s.Port, st.timing.KeepAliveSeconds, nullptr, properties);
  st.call->PropertyFreeAll(&properties);
  return rc;
}

int Publish(State& st, mosquitto* m, const std::string& topic, const std::string& payload, bool retain, int* mid) {
  return st.call->Publish(m, mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, retain);
}

// The retained messages of a new session, and of a new unit.
void Announce(State& st, mosquitto* m, const std::string& unit) {
  if (!st.settings.Discovery || unit.empty() || unit == st.announcedUnit) return;
  for (const MqttDiscovery& d : HomeAssistantDiscovery(st.settings.Prefix, unit))
    Publish(st, m, d.Topic, d.Payload, true, nullptr);
  st.announcedUnit = unit;
}

// Publishes held messages, in order, while fewer than kInFlight await
// their acknowledgement.
void HandOut(State& st, mosquitto* m) {
  std::lock_guard<std::recursive_mutex> lock(st.mutex);
  while (st.sent < st.held.size() && st.sent < MqttClient::kInFlight) {
    State::Held& h = st.held[st.sent];
    Announce(st, m, h.Unit);
    st.lastUnit = h.Unit;
    if (Publish(st, m, h.Topic, h.Payload, h.Retain, &h.Mid) != MOSQ_ERR_SUCCESS) return;
    ++st.sent;
  }
}

bool NothingHeld(State& st) {
  std::lock_guard<std::recursive_mutex> lock(st.mutex);
  return st.held.empty();
}

// The library's socket is put behind a pair of sockets of the thread's
// own, so that the broker's bytes reach the library only once checked:
// over plain TCP each packet whole and within the outlet's rules (a
// BrokerPacketGuard); over TLS, whose bytes cannot be read here, within a
// byte allowance that grows with what the outlet sends, so that however
// much a broker sends the library never holds more than that.
class Relay {
 public:
  static constexpr std::size_t kBuffer = 64 * 1024;
  static constexpr long kTlsStart = 64 * 1024;  // the handshake, its certificates
  static constexpr long kTlsPerMessage = 256;   // an acknowledgement, a ping, with TLS's framing
  static constexpr long kTlsMost = 1024 * 1024;

  explicit Relay(State& st) : st_(st), guard_(MqttClient::kMaxPacket, StatusTopic(st.settings.Prefix)) {}
  ~Relay() {
    if (broker_ >= 0) close(broker_);
    if (near_ >= 0) close(near_);
  }

  // After the library's connect: its descriptor becomes one end of the pair.
  bool Interpose(int libraryFd) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return false;
    broker_ = fcntl(libraryFd, F_DUPFD_CLOEXEC, 0);
    if (broker_ < 0 || dup3(pair[0], libraryFd, O_CLOEXEC) < 0) {
      close(pair[0]);
      close(pair[1]);
      return false;
    }
    close(pair[0]);
    near_ = pair[1];
    fcntl(broker_, F_SETFL, fcntl(broker_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  // A message handed to the library may be answered.
  void Allow(long bytes) { credit_ = std::min(credit_ + bytes, kTlsMost); }

  void Events(pollfd& broker, pollfd& near) const {
    broker = {broker_, 0, 0};
    near = {near_, 0, 0};
    if (toLibrary_.size() < kBuffer && !brokerEnded_) broker.events |= POLLIN;
    if (!toBroker_.empty()) broker.events |= POLLOUT;
    if (toBroker_.size() < kBuffer) near.events |= POLLIN;
    if (!toLibrary_.empty()) near.events |= POLLOUT;
  }

  // Moves what can be moved either way; false, with the reason, when the
  // broker sent what the outlet does not take.
  bool Move(std::string& why) {
    char block[16 * 1024];
    if (!brokerEnded_ && toLibrary_.size() < kBuffer) {
      const ssize_t n = read(broker_, block, sizeof block);
      if (n > 0) {
        if (!Take(block, static_cast<std::size_t>(n), why)) return false;
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        brokerEnded_ = true;
      }
    }
    if (!toLibrary_.empty()) {
      const ssize_t n = send(near_, toLibrary_.data(), toLibrary_.size(), MSG_NOSIGNAL);
      if (n > 0) toLibrary_.erase(0, static_cast<std::size_t>(n));
    }
    // The broker's end reaches the library after its last bytes.
    if (brokerEnded_ && toLibrary_.empty() && !shutDown_) {
      shutdown(near_, SHUT_WR);
      shutDown_ = true;
    }
    while (toBroker_.size() < kBuffer) {
      const ssize_t n = read(near_, block, sizeof block);
      if (n <= 0) break;
      toBroker_.append(block, static_cast<std::size_t>(n));
    }
    if (!toBroker_.empty()) {
      const ssize_t n = send(broker_, toBroker_.data(), toBroker_.size(), MSG_NOSIGNAL);
      if (n > 0) toBroker_.erase(0, static_cast<std::size_t>(n));
      else if (n < 0 && errno != EAGAIN && errno != EINTR) brokerEnded_ = true;
    }
    return true;
  }

  // The library's last bytes (its DISCONNECT) to the broker, without waiting.
  void Flush() {
    std::string why;
    Move(why);
  }

 private:
  bool Take(const char* data, std::size_t size, std::string& why) {
    if (!st_.settings.Tls) return guard_.Take(data, size, toLibrary_, why);
    credit_ -= static_cast<long>(size);
    if (credit_ < 0) {
      why = "sent more than vtx takes";
      return false;
    }
    toLibrary_.append(data, size);
    return true;
  }

  State& st_;
  BrokerPacketGuard guard_;
  int broker_ = -1;  // the connection to the broker
  int near_ = -1;    // the pair's end facing the library
  std::string toLibrary_, toBroker_;
  bool brokerEnded_ = false, shutDown_ = false;
  long credit_ = kTlsStart;
};

// OpenSSL's words for a peer that answered the handshake with no TLS.
bool NotTls(const std::string& reason) {
  return reason == "wrong version number" || reason == "unexpected eof while reading" ||
         reason == "packet length too long" || reason == "record layer failure";
}

// Whether the session's error is the broker being away (an outage, not a
// fault: the messages are held for it).
bool Outage(int rc) { return rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST; }

// One connection, from connect to its end; true when the broker took it
// and kept to the outlet's rules.
bool Session(State& st) {
  const MqttSettings& s = st.settings;
  mosquitto* m = NewClient(st);
  if (!m) return false;
  st.connected = st.lost = false;
  st.refused = 0;
  st.offlineMid = -1;
  st.offlineAcked = false;
  st.announcedUnit.clear();
  st.violation.clear();
  st.ended.clear();
  st.tlsError.clear();
  int rc = Connect(st, m);
  Relay relay(st);
  if (rc == MOSQ_ERR_SUCCESS && !relay.Interpose(st.call->Socket(m))) rc = MOSQ_ERR_ERRNO;
  bool accepted = false, online = false;
  double endBy = -1;
  // An idle session still has its pings answered.
  double pingAllowedAt = MonotonicSeconds();
  while (rc == MOSQ_ERR_SUCCESS) {
    const bool quitting = st.Quitting();
    if (MonotonicSeconds() >= pingAllowedAt) {
      relay.Allow(Relay::kTlsPerMessage);
      pingAllowedAt += std::max(1, st.timing.KeepAliveSeconds / 2);
    }
    if (quitting && endBy < 0) endBy = MonotonicSeconds() + st.timing.EndSeconds;
    if (st.connected && st.violation.empty()) {
      if (!online) {
        accepted = online = true;
        st.problems->Clear(MqttClient::kOutlet, "MQTT: connected to " + st.Broker());
        st.call->Subscribe(m, nullptr, StatusTopic(s.Prefix).c_str(), 0);
        const std::string status = StatusPayload(true, st.instance);
        Publish(st, m, StatusTopic(s.Prefix), status, true, nullptr);
        relay.Allow(Relay::kTlsPerMessage + static_cast<long>(MqttClient::kMaxPacket) * 2);
        Announce(st, m, st.lastUnit);
        std::lock_guard<std::recursive_mutex> lock(st.mutex);
        st.dropping = false;
      }
      const std::size_t before = [&] {
        std::lock_guard<std::recursive_mutex> lock(st.mutex);
        return st.sent;
      }();
      HandOut(st, m);
      {
        std::lock_guard<std::recursive_mutex> lock(st.mutex);
        relay.Allow(static_cast<long>(st.sent - std::min(before, st.sent)) * Relay::kTlsPerMessage);
      }
      if (quitting && st.offlineMid < 0 && NothingHeld(st)) {
        const std::string status = StatusPayload(false, st.instance);
        Publish(st, m, StatusTopic(s.Prefix), status, true, &st.offlineMid);
        relay.Allow(Relay::kTlsPerMessage + static_cast<long>(status.size()));
      }
      if (st.offlineAcked) {
        st.call->Disconnect(m);
        relay.Flush();
        break;
      }
    }
    if (st.refused || st.lost || !st.violation.empty()) break;
    // Out of time at the end: the connection is dropped without a goodbye,
    // so the broker sends the will, "offline".
    if (endBy >= 0 && MonotonicSeconds() >= endBy) break;
    double wait = 1.0;
    if (endBy >= 0) wait = std::clamp(endBy - MonotonicSeconds(), 0.0, 1.0);
    const int library = st.call->Socket(m);
    pollfd fds[4] = {{st.wake, POLLIN, 0}, {}, {}, {library, POLLIN, 0}};
    relay.Events(fds[1], fds[2]);
    if (st.call->WantWrite(m)) fds[3].events |= POLLOUT;
    poll(fds, 4, static_cast<int>(std::ceil(wait * 1000)));
    std::uint64_t count;
    while (read(st.wake, &count, sizeof count) > 0) {
    }
    std::string why;
    if (!relay.Move(why)) {
      st.violation = why;
      break;
    }
    // Whatever the relay passed on is read now.
    pollfd ready{library, POLLIN, 0};
    if (poll(&ready, 1, 0) > 0) rc = st.call->LoopRead(m, 1);
    if (rc == MOSQ_ERR_SUCCESS && st.call->WantWrite(m)) rc = st.call->LoopWrite(m, 1);
    if (rc == MOSQ_ERR_SUCCESS) rc = st.call->LoopMisc(m);
    relay.Flush();
  }
  const std::string broker = st.Broker();
  if (!st.violation.empty()) {
    st.Fail("MQTT: " + broker + " " + st.violation);
    accepted = false;
  } else if (st.refused) {
    // A broker of MQTT 3.1.1 only is spoken to in that from now on.
    if (st.v5 && (st.refused == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION || st.refused == 1)) {
      st.v5 = false;
    } else {
      st.Fail("MQTT: " + broker + " refused the connection: " +
              (st.v5 ? st.call->ReasonString(st.refused) : st.call->ConnackString(st.refused)));
    }
  } else if (!st.ended.empty()) {
    st.Fail("MQTT: " + broker + " ended the connection: " + st.ended);
  } else if (s.Tls && !accepted && NotTls(st.tlsError)) {
    st.Fail("MQTT: " + broker + " is no TLS listener: " + st.tlsError);
  } else if (s.Tls && !accepted && (rc == MOSQ_ERR_TLS || !st.tlsError.empty() || rc == MOSQ_ERR_PROTOCOL)) {
    st.Fail("MQTT: TLS with " + broker + ": " +
            (st.tlsError.empty() ? std::string("failed: is it a TLS listener with a trusted certificate?")
                                 : st.tlsError));
  } else if (rc == MOSQ_ERR_EAI) {
    st.Fail("MQTT: the broker's host " + s.Host + " is not known");
  } else if (rc != MOSQ_ERR_SUCCESS && !Outage(rc)) {
    st.Fail("MQTT: " + broker + ": " + st.call->Strerror(rc));
  }
  st.call->Destroy(m);
  std::lock_guard<std::recursive_mutex> lock(st.mutex);
  for (State::Held& h : st.held) h.Mid = -1;
  st.sent = 0;
  return accepted;
}

void Run(const std::shared_ptr<State>& st) {
  double retry = st->timing.FirstRetrySeconds;
  // Without the library there is no session to have: the messages are held
  // until the end, as for a broker that never answers.
  if (!st->call) {
    std::unique_lock<std::recursive_mutex> lock(st->mutex);
    st->changed.wait(lock, [&] { return st->quit; });
  }
  while (!st->Quitting()) {
    const bool wasV5 = st->v5;
    if (Session(*st)) retry = st->timing.FirstRetrySeconds;
    else if (wasV5 && !st->v5) retry = 0;  // again at once, in 3.1.1
    else retry = std::min(std::max(retry, st->timing.FirstRetrySeconds / 2) * 2, st->timing.LongestRetrySeconds);
    std::unique_lock<std::recursive_mutex> lock(st->mutex);
    st->changed.wait_for(lock, std::chrono::duration<double>(retry), [&] { return st->quit; });
  }
  std::lock_guard<std::recursive_mutex> lock(st->mutex);
  st->finished = true;
  st->changed.notify_all();
}

std::string ThisInstance() {
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return std::string(host) + ":" + std::to_string(getpid());
}

}  // namespace

MqttClient::MqttClient(MqttSettings settings, std::shared_ptr<OutletProblems> problems)
    : MqttClient(std::move(settings), std::move(problems), Timing{}) {}

MqttClient::MqttClient(MqttSettings settings, std::shared_ptr<OutletProblems> problems, Timing timing,
                       MosquittoLibrary& library)
    : state_(std::make_shared<State>(std::move(settings), std::move(problems), timing,
                                     library.Load() ? &library.Call() : nullptr)) {
  state_->instance = state_->settings.Instance.empty() ? ThisInstance() : state_->settings.Instance;
  if (!state_->call) state_->Fail("MQTT: " + library.Problem());
  state_->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = StartOutletThread([st = state_] { Run(st); });
}

MqttClient::~MqttClient() {
  std::unique_lock<std::recursive_mutex> lock(state_->mutex);
  state_->quit = true;
  state_->changed.notify_all();
  RingWake(state_->wake);
  // A connect that hangs on an unanswering host is not waited for: the
  // thread is left to end with the program, holding its own state.
  const bool done = state_->changed.wait_for(lock, std::chrono::duration<double>(state_->timing.EndSeconds + 1),
                                             [this] { return state_->finished; });
  const std::size_t undelivered = state_->held.size() + state_->dropped;
  lock.unlock();
  if (undelivered > 0)
    state_->problems->Undelivered(kOutlet, "MQTT: " + std::to_string(undelivered) +
                                               (undelivered == 1 ? " message" : " messages") + " never delivered to " +
                                               state_->Broker());
  if (done) {
    thread_.join();
    close(state_->wake);
  } else {
    thread_.detach();
  }
}

void MqttClient::Publish(const LiveEvent& event) {
  // The alarm's latest event is retained: it is the alarm's state.
  const State::Held h{EventTopic(state_->settings.Prefix, event.Type), LiveEventJson(event), event.Unit(),
                      event.IsAlarm()};
  {
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    if (state_->held.size() >= kHeldMessages && state_->sent < state_->held.size()) {
      state_->held.erase(state_->held.begin() + static_cast<std::ptrdiff_t>(state_->sent));
      ++state_->dropped;
      if (!state_->dropping)
        state_->problems->Report("MQTT: the broker has been away too long: the oldest messages are dropped");
      state_->dropping = true;
    }
    state_->held.push_back(h);
  }
  RingWake(state_->wake);
}

std::size_t MqttClient::Held() const {
  std::lock_guard<std::recursive_mutex> lock(state_->mutex);
  return state_->held.size();
}

bool MqttClient::WaitUntilDelivered(double seconds) const {
  std::unique_lock<std::recursive_mutex> lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return state_->held.empty(); });
}

}  // namespace vtx
