// The thread waits in poll() on gpsd's socket and on an eventfd the
// destructor rings, so it stops at once whatever gpsd does. libgps makes
// the socket non-blocking itself; the thread makes sure of it, since a
// blocking read would sit in recv() after gpsd's last line, where nothing
// could stop it.
#include "platform/gps/gpsd_receiver.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vtx {

// The base class runs the lambda while it is constructed, only to collect names and slot
// addresses; the slots stay null until Load.
GpsLibrary::GpsLibrary(const std::string& soname)
    : LibraryFunctions(soname, [](Functions& t) -> std::vector<SharedLibrary::Symbol> {
        return {LibraryFunction("gps_open", t.Open),     LibraryFunction("gps_close", t.Close),
                LibraryFunction("gps_stream", t.Stream), LibraryFunction("gps_waiting", t.Waiting),
                LibraryFunction("gps_read", t.Read),     LibraryFunction("gps_errstr", t.ErrorText)};
      }) {}

GpsLibrary& GpsLibrary::Program() {
  // Only the pointer is static, so no destructor runs at exit; its initialisation is thread-safe,
  // so receivers on several threads share one library.
  static GpsLibrary* const library = new GpsLibrary;
  return *library;
}

std::optional<GpsPosition> PositionOfFix(const gps_fix_t& fix) {
  if (fix.mode != MODE_2D && fix.mode != MODE_3D) return std::nullopt;
  // Must come before the range test: a NaN compares false with everything and would pass it.
  if (!std::isfinite(fix.latitude) || !std::isfinite(fix.longitude)) return std::nullopt;
  if (std::fabs(fix.latitude) > 90 || std::fabs(fix.longitude) > 180) return std::nullopt;
  GpsPosition position;
  position.Fix = fix.mode == MODE_3D ? GpsFixKind::ThreeD : GpsFixKind::TwoD;
  position.Latitude = fix.latitude;
  position.Longitude = fix.longitude;
  if (fix.mode == MODE_3D) {
    if (std::isfinite(fix.altMSL)) position.AltitudeM = fix.altMSL;
    else if (std::isfinite(fix.altHAE)) position.AltitudeM = fix.altHAE;
  }
  // Without a usable eph the two axis errors are combined: epx 3 and epy 4 give 5 m. If neither
  // form is finite the error stays unset.
  if (std::isfinite(fix.eph) && fix.eph >= 0) position.HorizontalErrorM = fix.eph;
  else if (std::isfinite(fix.epx) && std::isfinite(fix.epy)) position.HorizontalErrorM = std::hypot(fix.epx, fix.epy);
  return position;
}

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Rounds up so that a short remainder still sleeps: 0.0004 s becomes 1 ms, where 0 would make poll
// return at once and the loop spin.
int Milliseconds(double seconds) { return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds * 1000)); }

}  // namespace

// Shared by the receiver and its thread, and freed by whichever lets go last. The mutex guards the
// members from fix to finished; those above it are set before the thread starts and are read
// without it. options.Clock is called with the mutex held, so it must not call back into the
// receiver.
struct GpsdReceiver::State {
  State(GpsdAddress a, Options o, std::string s) : address(std::move(a)), options(std::move(o)), shown(std::move(s)) {}
  ~State() {
    // Closed only with the last owner, so a thread left behind never polls a descriptor number
    // that has been reused.
    if (wake >= 0) close(wake);
  }

  const GpsdAddress address;
  const Options options;
  const std::string shown;  // the address as the user gave it
  int wake = -1;

  std::mutex mutex;
  std::condition_variable changed;
  std::optional<GpsPosition> fix;
  double fixAt = 0;  // on options.Clock
  std::string problem;
  int sessions = 0;
  int messages = 0;
  bool quit = false;
  bool finished = false;

  bool Quitting() {
    std::lock_guard<std::mutex> lock(mutex);
    return quit;
  }
  void SetProblem(std::string text) {
    std::lock_guard<std::mutex> lock(mutex);
    problem = std::move(text);
  }
  // Waits up to seconds for the destructor's call; true when it came.
  bool PauseQuits(double seconds) {
    pollfd p{wake, POLLIN, 0};
    poll(&p, 1, Milliseconds(seconds));
    // The flag decides, not poll's result: an early return of poll only brings the next try
    // forward.
    return Quitting();
  }

  void Session(const GpsFunctions& call);
  void Run();
};

// Runs one connection from open to end. It returns on every failure and on quit, and Run decides
// whether to connect again. A problem set here stays visible through the retries until a message
// arrives, since connecting alone does not clear it.
void GpsdReceiver::State::Session(const GpsFunctions& call) {
  const std::string where = "VTX_GPSD: gpsd at " + shown;
  // Large (every satellite's and device's slot): on the heap, zeroed.
  auto data = std::make_unique<gps_data_t>();
  // Cleared so that the message cannot report an error left by an earlier call.
  errno = 0;
  if (call.Open(address.Host.c_str(), address.Port.c_str(), data.get()) != 0) {
    SetProblem(where + " does not answer: " + call.ErrorText(errno));
    return;
  }
  // Declared after data, so it is destroyed first: the connection is closed before the structure
  // is freed. It exists only once Open has succeeded.
  struct Closer {
    const GpsFunctions& call;
    gps_data_t* data;
    ~Closer() { call.Close(data); }
  } closer{call, data.get()};
  if (call.Stream(data.get(), WATCH_ENABLE | WATCH_JSON, nullptr) < 0) {
    SetProblem(where + " does not take the watch request");
    return;
  }
  const int flags = fcntl(data->gps_fd, F_GETFL);
  if (flags < 0 || fcntl(data->gps_fd, F_SETFL, flags | O_NONBLOCK) < 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++sessions;
  }
  double heard = SteadySeconds();
  for (;;) {
    // Everything libgps holds and the socket has now, a message at a time.
    for (;;) {
      // Cleared so that the flags tested below belong to this read.
      data->set = 0;
      errno = 0;
      const int got = call.Read(data.get(), nullptr, 0);
      if (got > 0) {
        // A line libgps took for none of gpsd's messages marks only the
        // packet: it is no sign of gpsd.
        if ((data->set & ~PACKET_SET) == 0) continue;
        heard = SteadySeconds();
        std::optional<GpsPosition> position;
        // Messages without a position leave the kept fix alone; it ends by age in Position().
        if (data->set & LATLON_SET) position = PositionOfFix(data->fix);
        std::lock_guard<std::mutex> lock(mutex);
        ++messages;
        problem.clear();
        if (position) {
          fix = position;
          fixAt = options.Clock();
        }
        continue;
      }
      // Nothing more to read for now: go and wait in poll. Any other failure ends the session.
      if (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;
      SetProblem(where + " went away or sent what cannot be read");
      return;
    }
    // Worked out anew on each round, so lines that are no sign of gpsd do not extend the wait.
    // With SilentSeconds 10 and the last message 7.5 s ago, poll gets 2500 ms.
    const double left = options.SilentSeconds - (SteadySeconds() - heard);
    if (left <= 0) {
      SetProblem("VTX_GPSD: nothing from gpsd at " + shown + " for " +
                 std::to_string(static_cast<int>(std::ceil(options.SilentSeconds))) + " s");
      return;
    }
    pollfd fds[2] = {{data->gps_fd, POLLIN, 0}, {wake, POLLIN, 0}};
    if (poll(fds, 2, Milliseconds(left)) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0 || Quitting()) return;
  }
}

// The thread's whole life. A library that fails to load ends it for good, since Load would only
// repeat its first answer; a session that ends is followed by a pause, so a refused connection is
// not retried in a tight loop.
void GpsdReceiver::State::Run() {
  GpsLibrary& library = options.Library ? *options.Library : GpsLibrary::Program();
  if (!library.Load()) {
    SetProblem("VTX_GPSD: " + library.Problem());
    return;
  }
  while (!Quitting()) {
    Session(library.Call());
    if (PauseQuits(options.RetrySeconds)) return;
  }
}

GpsdReceiver::GpsdReceiver(GpsdAddress address, Options options) {
  if (!options.Clock) options.Clock = SteadySeconds;
  // The brackets ParseGpsdAddress took off are put back for the messages.
  std::string shown = address.Host.find(':') != std::string::npos ? "[" + address.Host + "]" : address.Host;
  shown += ":" + address.Port;
  state_ = std::make_shared<State>(std::move(address), std::move(options), std::move(shown));
  state_->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (state_->wake < 0) {
    // Written without the lock because no thread exists yet. None is started either, so this
    // problem stays and the destructor has nothing to stop.
    state_->problem = "VTX_GPSD: no event descriptor for gpsd's thread";
    return;
  }
  // Signals stay with the program's own thread, where the terminal and the
  // shell handle them.
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits the mask of its creator, so signals are blocked just before it starts
  // and the old mask is restored after.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  // The lambda holds its own shared_ptr, which keeps State alive if the destructor detaches the
  // thread.
  thread_ = std::thread([state = state_] {
    state->Run();
    std::lock_guard<std::mutex> lock(state->mutex);
    state->finished = true;
    state->changed.notify_all();
  });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

GpsdReceiver::~GpsdReceiver() {
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->quit = true;
  const std::uint64_t ring = 1;
  // Nothing reads the eventfd back, so once rung it stays readable and every later poll on it
  // returns at once.
  [[maybe_unused]] const ssize_t rang = write(state_->wake, &ring, sizeof ring);
  const bool ended = state_->changed.wait_for(lock, std::chrono::duration<double>(state_->options.StopSeconds),
                                              [this] { return state_->finished; });
  lock.unlock();
  // Joined only when finished is set, so the join is brief; otherwise it could block for as long
  // as the connect does.
  if (ended) thread_.join();
  else thread_.detach();
}

std::optional<GpsPosition> GpsdReceiver::Position() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // A fix aged exactly kGpsFixFreshSeconds still counts.
  if (!state_->fix || state_->options.Clock() - state_->fixAt > kGpsFixFreshSeconds) return std::nullopt;
  return state_->fix;
}

std::string GpsdReceiver::Problem() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->problem;
}

int GpsdReceiver::Sessions() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->sessions;
}

int GpsdReceiver::Messages() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->messages;
}

}  // namespace vtx
