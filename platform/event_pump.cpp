/*
 * Queues ordinary keys, counts the presses of keys that have an enabled routine, and runs the
 * routines from within Step. A step collects keys, sleeps only if nothing arrived or is due,
 * collects again and then runs what is due. A routine that itself calls Step lets the others run
 * but not itself, as its Running flag is set.
 */
#include "platform/event_pump.h"

namespace vtx {

void EventPump::AttachKey(std::uint8_t scan, std::function<void()> routine) {
  keyRoutines_[scan].Routine = std::move(routine);
}

void EventPump::EnableKey(std::uint8_t scan, bool on) {
  Routine& r = keyRoutines_[scan];
  r.Enabled = on;
  // Presses not yet served are dropped, so enabling the key later does not run its routine for
  // them.
  if (!on) r.Pending = 0;
}

bool EventPump::KeyEnabled(std::uint8_t scan) const {
  auto it = keyRoutines_.find(scan);
  return it != keyRoutines_.end() && it->second.Enabled;
}

std::optional<Key> EventPump::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

bool EventPump::CollectKeys() {
  bool arrived = false;
  while (auto key = platform_.keyboard.Read()) {
    if (key->IsExtended()) {
      auto it = keyRoutines_.find(key->Scan);
      if (it != keyRoutines_.end() && it->second.Enabled && it->second.Routine) {
        ++it->second.Pending;
        arrived = true;
        continue;
      }
    }
    keys_.push_back(*key);
    arrived = true;
  }
  return arrived;
}

void EventPump::RunGuarded(Routine& r) {
  r.Running = true;
  try {
    r.Routine();
  } catch (...) {
    // Left set, the flag would keep this routine from ever running again.
    r.Running = false;
    throw;
  }
  r.Running = false;
}

void EventPump::RunDue() {
  bool watchSerial = receive_.Enabled && receive_.Routine && platform_.serial.IsOpen();
  if (watchSerial && !receive_.Running && platform_.serial.Available() > 0) RunGuarded(receive_);
  for (auto& [scan, r] : keyRoutines_) {
    while (r.Pending > 0 && r.Enabled && !r.Running) {
      --r.Pending;
      RunGuarded(r);
    }
  }
}

void EventPump::Step(double maxSeconds) {
  Render();
  // Input that came since the last step ends this one without a wait.
  bool arrived = CollectKeys();
  // While the receive routine runs the port is not watched, or its unread characters would end
  // every nested wait at once.
  bool watchSerial = receive_.Enabled && receive_.Routine && !receive_.Running && platform_.serial.IsOpen();
  bool due = watchSerial && platform_.serial.Available() > 0;
  for (auto& [scan, r] : keyRoutines_) due = due || (r.Pending > 0 && r.Enabled && !r.Running);
  if (!arrived && !due && maxSeconds != 0) {
    platform_.waiter.Wait(maxSeconds, watchSerial);
    CollectKeys();
  }
  RunDue();
}

}  // namespace vtx
