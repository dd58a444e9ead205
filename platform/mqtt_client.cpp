// The client thread: connect, session, back-off, over again. Within a
// session it waits in poll() on the broker's socket and on an eventfd that
// Publish rings, and drives libmosquitto's read, write and housekeeping
// steps itself, so a new message goes out at once and an idle session
// costs a wake-up a second. Each session has a fresh client object: what
// was in flight when a connection broke is sent again, from the memory, in
// its order.
#include "platform/mqtt_client.h"

#include <mosquitto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/mqtt_topics.h"

namespace vtx {

// The function pointers take their types from the library's header, so calls through the table are
// checked like direct ones. decltype does not use the function itself, so the table needs no link
// to libmosquitto.
struct MosquittoFunctions {
  decltype(&::mosquitto_lib_init) LibInit = nullptr;
  decltype(&::mosquitto_new) New = nullptr;
  decltype(&::mosquitto_destroy) Destroy = nullptr;
  decltype(&::mosquitto_connect_callback_set) ConnectCallbackSet = nullptr;
  decltype(&::mosquitto_disconnect_callback_set) DisconnectCallbackSet = nullptr;
  decltype(&::mosquitto_publish_callback_set) PublishCallbackSet = nullptr;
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
};

// Pairs each symbol name with the field it fills. The compiler cannot check the name against the
// field, so a new function has to be added here and in MosquittoFunctions alike.
MosquittoLibrary::MosquittoLibrary(const std::string& soname)
    : LibraryFunctions(soname, [](Functions& t) -> std::vector<SharedLibrary::Symbol> {
        return {LibraryFunction("mosquitto_lib_init", t.LibInit),
                LibraryFunction("mosquitto_new", t.New),
                LibraryFunction("mosquitto_destroy", t.Destroy),
                LibraryFunction("mosquitto_connect_callback_set", t.ConnectCallbackSet),
                LibraryFunction("mosquitto_disconnect_callback_set", t.DisconnectCallbackSet),
                LibraryFunction("mosquitto_publish_callback_set", t.PublishCallbackSet),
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
                LibraryFunction("mosquitto_loop_misc", t.LoopMisc)};
      }) {}

MosquittoLibrary::~MosquittoLibrary() = default;

MosquittoLibrary& MosquittoLibrary::Program() {
  // Never destroyed: a thread still running at exit may yet call through
  // the table, as it could call the library itself.
  static MosquittoLibrary* const library = new MosquittoLibrary;
  return *library;
}

// LibInit has to run before other library calls, and runs once per object however often Load
// succeeds. A failed load leaves the once flag unused, so a later success still initialises.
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

// Shared by the client and its thread, so that a thread left behind by the destructor still has
// valid state. The mutex guards held, sent, quit, finished and dropping. The fields marked as the
// thread's own need no lock, because the callbacks that change them run inside library calls made
// by that same thread.
struct MqttClient::State {
  State(MqttSettings s, std::shared_ptr<OutletProblems> p, Timing t, const MosquittoLibrary::Functions* c)
      : settings(std::move(s)), problems(std::move(p)), timing(t), call(c) {}

  struct Held {
    std::string Topic, Payload, Unit;
    // The library's id for this message in the current session; -1 while it has none.
    int Mid = -1;
    bool Acked = false;
  };

  const MqttSettings settings;
  const std::shared_ptr<OutletProblems> problems;
  const Timing timing;
  const MosquittoLibrary::Functions* const call;  // null: the library did not load
  int wake = -1;

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::deque<Held> held;
  // Never more than held.size(); whatever adds or removes entries has to keep the published ones
  // at the front.
  std::size_t sent = 0;  // held[0, sent) are published in this session
  bool quit = false;
  bool finished = false;
  // Set when a drop is reported, cleared when a broker next accepts a session, so one outage gives
  // one report.
  bool dropping = false;

  // The thread's own.
  bool connected = false;
  bool lost = false;
  int refused = 0;
  int offlineMid = -1;
  bool offlineAcked = false;
  std::string lastUnit;       // of the newest message handed out
  std::string announcedUnit;  // in this session's discovery messages
  std::string lastProblem;

  bool Quitting() {
    std::lock_guard<std::mutex> lock(mutex);
    return quit;
  }
  // A broker that refuses at every retry gives one line, not one per attempt. An accepted session
  // clears lastProblem, so the same trouble is reported again if it returns later.
  void Report(const std::string& text) {
    if (text == lastProblem) return;
    lastProblem = text;
    problems->Report(text);
  }
  // Acknowledgements may come out of order, but messages leave only from the front, so the
  // published ones stay a prefix. With A, B and C sent, an answer for B only marks it; the answer
  // for A then removes both and leaves sent at 1. Ids of status and discovery messages match no
  // held entry.
  void Acked(int mid) {
    if (mid == offlineMid) offlineAcked = true;
    std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 0; i < sent; ++i)
      if (held[i].Mid == mid) held[i].Acked = true;
    while (sent > 0 && held.front().Acked) {
      held.pop_front();
      --sent;
    }
    changed.notify_all();
  }
};

namespace {

using State = MqttClient::State;

// Only notes the broker's answer; Session acts on it in its next round, outside the callback.
void OnConnect(mosquitto*, void* obj, int rc) {
  auto* st = static_cast<State*>(obj);
  if (rc == 0) st->connected = true;
  else st->refused = rc;
}
void OnDisconnect(mosquitto*, void* obj, int) {
  auto* st = static_cast<State*>(obj);
  st->connected = false;
  st->lost = true;
}
void OnPublish(mosquitto*, void* obj, int mid) { static_cast<State*>(obj)->Acked(mid); }

std::string BrokerName(const MqttSettings& s) { return s.Host + ":" + std::to_string(s.Port); }

// The eventfd adds rings up, so several before the thread wakes become one wake-up. That is
// enough, as HandOut looks through the whole queue.
void RingWake(int fd) {
  const std::uint64_t one = 1;
  const ssize_t n = write(fd, &one, sizeof one);
  (void)n;  // a full count leaves the eventfd ready all the same
}

// Prepares a client that is not yet connected; the caller destroys it. No client id and a clean
// session mean the broker keeps nothing for it between connections, which fits sending again from
// held.
mosquitto* NewClient(State& st) {
  const MqttSettings& s = st.settings;
  mosquitto* m = st.call->New(nullptr, true, &st);
  if (!m) return nullptr;
  st.call->ConnectCallbackSet(m, OnConnect);
  st.call->DisconnectCallbackSet(m, OnDisconnect);
  st.call->PublishCallbackSet(m, OnPublish);
  const std::string status = StatusTopic(s.Prefix);
  // The will has to be set before connecting. It is retained, so a subscriber that arrives later
  // still learns that the program is offline.
  st.call->WillSet(m, status.c_str(), 7, "offline", 1, true);
  // An empty password is passed as null, so that none is sent rather than an empty one.
  if (!s.User.empty())
    st.call->UsernamePwSet(m, s.User.c_str(), s.Password.empty() ? nullptr : s.Password.c_str());
  if (s.Tls) {
    int rc = MOSQ_ERR_SUCCESS;
    if (!s.CaFile.empty()) rc = st.call->TlsSet(m, s.CaFile.c_str(), nullptr, nullptr, nullptr, nullptr);
    else rc = st.call->IntOption(m, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    // The caller gets only a null pointer, so the half-prepared client has to be destroyed here.
    if (rc != MOSQ_ERR_SUCCESS) {
      st.Report("MQTT: TLS cannot be set up: " + std::string(st.call->Strerror(rc)));
      st.call->Destroy(m);
      return nullptr;
    }
  }
  return m;
}

// Everything goes out with QoS 1, so the broker acknowledges it and OnPublish learns its id. mid
// may be null when nobody waits for that.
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
  // The lock is held across Publish although Acked takes the same mutex. This works because a QoS
  // 1 message calls OnPublish only when the broker's acknowledgement is read, in LoopRead, not
  // during the publish call.
  std::lock_guard<std::mutex> lock(st.mutex);
  while (st.sent < st.held.size() && st.sent < MqttClient::kInFlight) {
    State::Held& h = st.held[st.sent];
    // The discovery messages go ahead of the first message with a new unit, so its sensor is
    // described before its value arrives.
    Announce(st, m, h.Unit);
    st.lastUnit = h.Unit;
    // A message that could not be published stays at position sent and is tried again first, which
    // keeps the order.
    if (Publish(st, m, h.Topic, h.Payload, false, &h.Mid) != MOSQ_ERR_SUCCESS) return;
    ++st.sent;
  }
}

bool NothingHeld(State& st) {
  std::lock_guard<std::mutex> lock(st.mutex);
  return st.held.empty();
}

// One connection, from connect to its end; true when the broker took it.
bool Session(State& st) {
  const MqttSettings& s = st.settings;
  mosquitto* m = NewClient(st);
  if (!m) return false;
  // State outlives each client, and a new client numbers its messages afresh, so an old offlineMid
  // could match the wrong acknowledgement.
  st.connected = st.lost = false;
  st.refused = 0;
  st.offlineMid = -1;
  st.offlineAcked = false;
  st.announcedUnit.clear();
  // Success means only that the connection is open and the request made. The broker's own answer
  // comes later through OnConnect.
  int rc = st.call->Connect(m, s.Host.c_str(), s.Port, st.timing.KeepAliveSeconds);
  bool accepted = false, online = false;
  double endBy = -1;
  while (rc == MOSQ_ERR_SUCCESS) {
    const bool quitting = st.Quitting();
    // Fixed once, when the quit is first seen, so later rounds do not extend the time.
    if (quitting && endBy < 0) endBy = MonotonicSeconds() + st.timing.EndSeconds;
    if (st.connected) {
      if (!online) {
        // The first round after the broker's acceptance replaces the retained "offline" with
        // "online". accepted outlasts the loop and tells Run to start its back-off afresh.
        accepted = online = true;
        st.lastProblem.clear();
        Publish(st, m, StatusTopic(s.Prefix), "online", true, nullptr);
        Announce(st, m, st.lastUnit);
        std::lock_guard<std::mutex> lock(st.mutex);
        st.dropping = false;
      }
      HandOut(st, m);
      // The goodbye waits until all held messages are acknowledged and is sent once. A clean
      // disconnect makes the broker discard the will, so "offline" has to be published here and
      // acknowledged before Disconnect.
      if (quitting && st.offlineMid < 0 && NothingHeld(st))
        Publish(st, m, StatusTopic(s.Prefix), "offline", true, &st.offlineMid);
      if (st.offlineAcked) {
        st.call->Disconnect(m);
        break;
      }
    }
    if (st.refused || st.lost) break;
    // Out of time at the end: the connection is dropped without a goodbye,
    // so the broker sends the will, "offline".
    if (endBy >= 0 && MonotonicSeconds() >= endBy) break;
    double wait = 1.0;
    // With 0.3 seconds left the poll lasts at most 300 ms instead of a full second.
    if (endBy >= 0) wait = std::clamp(endBy - MonotonicSeconds(), 0.0, 1.0);
    pollfd fds[2] = {{st.wake, POLLIN, 0}, {st.call->Socket(m), POLLIN, 0}};
    // A socket is nearly always writable, so POLLOUT is asked for only when the library has bytes
    // waiting; otherwise poll would return at once and the loop would spin.
    if (st.call->WantWrite(m)) fds[1].events |= POLLOUT;
    poll(fds, 2, static_cast<int>(std::ceil(wait * 1000)));
    std::uint64_t count;
    // The first read takes the whole count and resets it; the next fails at once because the
    // eventfd is non-blocking, which ends the loop.
    while (read(st.wake, &count, sizeof count) > 0) {
    }
    // Errors and hang-ups go to the read step as well, so that the library finds the broken
    // connection and returns its error.
    if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) rc = st.call->LoopRead(m, 1);
    if (rc == MOSQ_ERR_SUCCESS && (fds[1].revents & POLLOUT)) rc = st.call->LoopWrite(m, 1);
    // Sends the keep-alive pings and notices missing answers, so it has to run even when the
    // socket is idle; the one-second limit on poll sees to that.
    if (rc == MOSQ_ERR_SUCCESS) rc = st.call->LoopMisc(m);
  }
  // Only these three causes are reported. Another failure, such as a broker that is switched off,
  // is retried without a line.
  if (st.refused) {
    st.Report("MQTT: " + BrokerName(s) + " refused the connection: " + st.call->ConnackString(st.refused));
  } else if (rc == MOSQ_ERR_TLS) {
    st.Report("MQTT: TLS with " + BrokerName(s) + " failed: is the broker's certificate trusted?");
  } else if (rc == MOSQ_ERR_EAI) {
    st.Report("MQTT: the broker's host " + s.Host + " is not known");
  }
  st.call->Destroy(m);
  std::lock_guard<std::mutex> lock(st.mutex);
  // The ids belonged to the destroyed client. With sent back at 0 the next session publishes from
  // the front again, so a message whose acknowledgement was lost can reach the broker twice.
  for (State::Held& h : st.held) h.Mid = -1;
  st.sent = 0;
  return accepted;
}

void Run(const std::shared_ptr<State>& st) {
  double retry = st->timing.FirstRetrySeconds;
  // Without the library there is no session to have: the messages are held
  // until the end, as for a broker that never answers.
  if (!st->call) {
    std::unique_lock<std::mutex> lock(st->mutex);
    st->changed.wait(lock, [&] { return st->quit; });
  }
  while (!st->Quitting()) {
    // The wait doubles before it is used: with a first retry of 1 and a longest of 60 seconds,
    // failures in a row wait 2, 4, 8, 16, 32 and then 60, while a session that was accepted is
    // followed by a wait of 1.
    if (Session(*st)) retry = st->timing.FirstRetrySeconds;
    else retry = std::min(retry * 2, st->timing.LongestRetrySeconds);
    std::unique_lock<std::mutex> lock(st->mutex);
    // Only quit cuts this wait short. A new message rings the eventfd, which nobody polls here, so
    // it stays held until the next session.
    st->changed.wait_for(lock, std::chrono::duration<double>(retry), [&] { return st->quit; });
  }
  std::lock_guard<std::mutex> lock(st->mutex);
  st->finished = true;
  st->changed.notify_all();
}

}  // namespace

MqttClient::MqttClient(MqttSettings settings, std::shared_ptr<OutletProblems> problems)
    : MqttClient(std::move(settings), std::move(problems), Timing{}) {}

// State keeps a pointer into the library's table, so the library has to outlive the client and a
// thread it may leave behind.
MqttClient::MqttClient(MqttSettings settings, std::shared_ptr<OutletProblems> problems, Timing timing,
                       MosquittoLibrary& library)
    : state_(std::make_shared<State>(std::move(settings), std::move(problems), timing,
                                     library.Load() ? &library.Call() : nullptr)) {
  if (!state_->call) state_->Report("MQTT: " + library.Problem());
  state_->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The thread gets its own share of the state and not this, so it can outlive the client. The
  // eventfd is made first because Session polls it.
  thread_ = StartOutletThread([st = state_] { Run(st); });
}

MqttClient::~MqttClient() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  // The thread may be asleep in two places: the condition variable ends a back-off and the eventfd
  // ends a poll. wait_for below releases the mutex, so the thread can go on to finish.
  state_->quit = true;
  state_->changed.notify_all();
  RingWake(state_->wake);
  // A connect that hangs on an unanswering host is not waited for: the
  // thread is left to end with the program, holding its own state.
  const bool done = state_->changed.wait_for(lock, std::chrono::duration<double>(state_->timing.EndSeconds + 1),
                                             [this] { return state_->finished; });
  lock.unlock();
  if (done) {
    thread_.join();
    // Closed only after the join. A detached thread may still poll this descriptor, whose number
    // could by then belong to another file.
    close(state_->wake);
  } else {
    thread_.detach();
  }
}

void MqttClient::Publish(const LiveMessage& message) {
  const State::Held h{message.Type == LiveMessage::Kind::Alarm ? AlarmTopic(state_->settings.Prefix)
                                                               : ReadingTopic(state_->settings.Prefix),
                      message.Json, message.Unit};
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->held.size() >= kHeldMessages && state_->sent < state_->held.size()) {
      // Removes the oldest message not yet published: with two in flight, the third goes. Those in
      // front await acknowledgement, and erasing one would leave sent counting an unpublished
      // message.
      state_->held.erase(state_->held.begin() + static_cast<std::ptrdiff_t>(state_->sent));
      if (!state_->dropping)
        state_->problems->Report("MQTT: the broker has been away too long: the oldest messages are dropped");
      state_->dropping = true;
    }
    state_->held.push_back(h);
  }
  // Rung after the lock is released, so the thread does not wake only to wait for the mutex.
  RingWake(state_->wake);
}

// Counts messages in flight as well, since they stay held until acknowledged.
std::size_t MqttClient::Held() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->held.size();
}

// True once the queue is empty, false when the time runs out first; Acked wakes it after each
// acknowledgement.
bool MqttClient::WaitUntilDelivered(double seconds) const {
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return state_->held.empty(); });
}

}  // namespace vtx
