// The test double of the platform: a virtual clock that advances only when
// the program waits, scripted keys fed as the program waits, recorded tones
// and the last screen shown. When the script runs out while the program
// waits for input only, or virtual time passes the test's limit, the host
// ends the program by throwing, so no test can hang.
#pragma once

#include <deque>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display_grid.h"
#include "platform/platform.h"

namespace vtx::test {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("scripted keys ran out") {}
};
struct TimeLimitReached : std::runtime_error {
  TimeLimitReached() : std::runtime_error("virtual time limit reached") {}
};

struct ToneRecord {
  double Start;  // virtual seconds since the host's start
  int Freq;      // 0 for a stop
  double Ticks;
};

inline constexpr double kNever = std::numeric_limits<double>::infinity();

class VirtualHost : public Clock, public Keyboard, public Waiter, public Display, public ToneOutput {
 public:
  VirtualHost();

  // Sets the virtual local date and time.
  void SetTime(int year, int month, int day, int hour, int minute, double second);
  // Virtual seconds since the host started (for assertions and sources).
  double Elapsed() const { return now_ - origin_; }
  // The zone the clock says it is in (seconds ahead of UTC); none by default.
  void SetUtcOffset(std::optional<int> seconds) { utcOffset_ = seconds; }
  // The virtual time in the clock's own absolute seconds.
  double AbsoluteNow() const { return now_; }
  void AdvanceBy(double seconds) { now_ += seconds; }

  // Keys: each becomes readable `delay` seconds after the key before it was
  // read (or after the script began); Type gives one key per character.
  void Press(Key key, double delay = 0);
  void Type(const std::string& chars, double delay = 0);
  void PressEnter(double delay = 0) { Press(Key::Ascii(ascii::Enter), delay); }
  void PressEsc(double delay = 0) { Press(Key::Ascii(ascii::Esc), delay); }
  // A key readable at a given virtual local time of day (seconds since the
  // host's start).
  void PressAtElapsed(double elapsed, Key key);
  bool KeysLeft() const { return !keys_.empty(); }

  // Another source of input (the simulated instrument): its next event time
  // in AbsoluteNow() seconds, infinity when none.
  void AddWakeSource(std::function<double()> nextEvent) { sources_.push_back(std::move(nextEvent)); }
  // The program is ended when virtual time would pass this many seconds
  // after now.
  void LimitTimeTo(double secondsFromNow) { limit_ = now_ + secondsFromNow; }
  // Called as every wait begins, while the screen shows what the program
  // waits on (an alert that is taken down afterwards, for instance).
  void OnWait(std::function<void()> watcher) { onWait_ = std::move(watcher); }

  LocalTime Now() override;
  std::optional<Key> Read() override;
  void Wait(double maxSeconds, bool watchSerial) override;
  void Present(const DisplayGrid& grid) override {
    lastGrid_ = grid;
    ++frames_;
  }
  bool CanShowGraphics() const override { return canShowGraphics_; }
  void Start(int freq, double ticks) override { tones_.push_back({Elapsed(), freq, ticks}); }
  void Stop() override { tones_.push_back({Elapsed(), 0, 0}); }

  void SetCanShowGraphics(bool on) { canShowGraphics_ = on; }
  const std::vector<ToneRecord>& Tones() const { return tones_; }
  const DisplayGrid& LastGrid() const { return lastGrid_; }
  long Frames() const { return frames_; }
  long Waits() const { return waits_; }

 private:
  std::optional<int> utcOffset_;
  struct ScriptedKey {
    Key K;
    double Delay;
    double At;  // absolute time, or NaN when relative to the key before
  };
  double HeadReadyAt() const;

  double origin_;
  double now_;
  double lastKeyTaken_;
  double limit_ = kNever;
  std::deque<ScriptedKey> keys_;
  std::vector<std::function<double()>> sources_;
  std::function<void()> onWait_;
  std::vector<ToneRecord> tones_;
  DisplayGrid lastGrid_;
  long frames_ = 0;
  long waits_ = 0;
  bool canShowGraphics_ = true;
};

// Seconds since 1970-01-01 of a local calendar time, no time zones.
double CivilToSeconds(int year, int month, int day, int hour, int minute, double second);

}  // namespace vtx::test
