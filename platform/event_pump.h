// The one event pump. Every wait of the program (a key wait, a Delay, a tone
// waiting for the one before it) is a loop over Step: it shows the screen,
// sleeps in the platform's Waiter until input arrives or the deadline passes,
// takes the arrived keys, and then runs the event routines that are due (the
// serial receive routine and the enabled F5/F6 routines). No routine is
// re-entered while it runs.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "platform/platform.h"

namespace vtx {

class EventPump {
 public:
  explicit EventPump(Platform& platform) : platform_(platform) {}

  void SetRenderer(std::function<void()> render) { render_ = std::move(render); }

  // The receive routine runs whenever characters wait on the open serial port
  // and reception is enabled.
  void AttachReceive(std::function<void()> routine) { receive_.Routine = std::move(routine); }
  void EnableReceive(bool on) { receive_.Enabled = on; }
  bool ReceiveEnabled() const { return receive_.Enabled; }

  // An enabled key routine takes its key (F5, F6) out of the key stream.
  void AttachKey(std::uint8_t scan, std::function<void()> routine);
  void EnableKey(std::uint8_t scan, bool on);
  bool KeyEnabled(std::uint8_t scan) const;

  // Waits up to maxSeconds (< 0: until input arrives) and runs what is due.
  void Step(double maxSeconds);

  bool KeyWaiting() const { return !keys_.empty(); }
  std::optional<Key> TakeKey();

  // Shows the screen now (also done before every wait).
  void Render() {
    if (render_) render_();
  }

 private:
  struct Routine {
    std::function<void()> Routine;
    bool Enabled = false;
    bool Running = false;
    int Pending = 0;
  };
  bool CollectKeys();
  void RunDue();
  static void RunGuarded(Routine& r);

  Platform& platform_;
  std::function<void()> render_;
  Routine receive_;
  std::map<std::uint8_t, Routine> keyRoutines_;
  std::deque<Key> keys_;
};

}  // namespace vtx
