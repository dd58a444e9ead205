/*
 * Virtual time is one count of seconds that Wait moves forward, jumping straight to the earliest
 * of the head key's ready time, a watched source's next event and the caller's timeout. Read then
 * hands out the head key once its time has come, and the moment of that read starts the delay of
 * the key after it.
 */
#include "tests/support/virtual_host.h"

#include <cmath>

#include "util/date_codec.h"

namespace vtx::test {

double CivilToSeconds(int year, int month, int day, int hour, int minute, double second) {
  return DaysFromCivil(year, month, day) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

VirtualHost::VirtualHost() {
  origin_ = now_ = CivilToSeconds(2026, 12, 22, 9, 0, 0);
  lastKeyTaken_ = now_;
}

// Call this before PressAtElapsed and LimitTimeTo: both store absolute times, which a later change
// of the origin does not shift.
void VirtualHost::SetTime(int year, int month, int day, int hour, int minute, double second) {
  now_ = CivilToSeconds(year, month, day, hour, minute, second);
  origin_ = now_;
  lastKeyTaken_ = now_;
}

LocalTime VirtualHost::Now() {
  // Floor, not truncation, keeps inDay from going negative for times before 1970.
  double days = std::floor(now_ / 86400.0);
  double inDay = now_ - days * 86400.0;
  LocalTime t;
  const CalendarDate date = CivilFromDays(static_cast<long>(days));
  t.Year = date.Year;
  t.Month = date.Month;
  t.Day = date.Day;
  t.Hour = static_cast<int>(inDay / 3600);
  t.Minute = static_cast<int>((inDay - t.Hour * 3600) / 60);
  t.Second = inDay - t.Hour * 3600 - t.Minute * 60;
  t.UtcOffsetSeconds = utcOffset_;
  return t;
}

void VirtualHost::Press(Key key, double delay) { keys_.push_back({key, delay, NAN}); }

void VirtualHost::Type(const std::string& chars, double delay) {
  for (char c : chars) Press(Key::Ascii(static_cast<std::uint8_t>(c)), delay);
}

void VirtualHost::PressAtElapsed(double elapsed, Key key) { keys_.push_back({key, 0, origin_ + elapsed}); }

// Just the head key counts: a later key with an earlier absolute time still waits behind it.
double VirtualHost::HeadReadyAt() const {
  if (keys_.empty()) return kNever;
  const ScriptedKey& k = keys_.front();
  return std::isnan(k.At) ? lastKeyTaken_ + k.Delay : k.At;
}

std::optional<Key> VirtualHost::Read() {
  if (keys_.empty() || HeadReadyAt() > now_ + 1e-9) return std::nullopt;
  Key k = keys_.front().K;
  keys_.pop_front();
  lastKeyTaken_ = now_;
  return k;
}

void VirtualHost::Wait(double maxSeconds, bool watchSerial) {
  ++waits_;
  if (onWait_) onWait_();
  double next = HeadReadyAt();
  if (watchSerial)
    for (auto& source : sources_) next = std::min(next, source());
  // A negative maxSeconds means no timeout: with a key due in 5 s, Wait(2) advances 2 s and
  // Wait(-1) advances 5 s.
  double target = maxSeconds < 0 ? next : std::min(next, now_ + maxSeconds);
  if (std::isinf(target)) throw ScriptEnded();
  if (target > limit_) {
    now_ = limit_;
    throw TimeLimitReached();
  }
  // An event already due leaves the clock where it is, never turning it back.
  if (target > now_) now_ = target;
}

}  // namespace vtx::test
