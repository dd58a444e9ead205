#include "tests/support/virtual_host.h"

#include <cmath>

namespace vtx::test {

namespace {

long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

double CivilToSeconds(int year, int month, int day, int hour, int minute, double second) {
  return DaysFromCivil(year, month, day) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

VirtualHost::VirtualHost() {
  origin_ = now_ = CivilToSeconds(2026, 12, 22, 9, 0, 0);
  lastKeyTaken_ = now_;
}

void VirtualHost::SetTime(int year, int month, int day, int hour, int minute, double second) {
  now_ = CivilToSeconds(year, month, day, hour, minute, second);
  origin_ = now_;
  lastKeyTaken_ = now_;
}

LocalTime VirtualHost::Now() {
  double days = std::floor(now_ / 86400.0);
  double inDay = now_ - days * 86400.0;
  LocalTime t;
  CivilFromDays(static_cast<long>(days), t.Year, t.Month, t.Day);
  t.Hour = static_cast<int>(inDay / 3600);
  t.Minute = static_cast<int>((inDay - t.Hour * 3600) / 60);
  t.Second = inDay - t.Hour * 3600 - t.Minute * 60;
  return t;
}

void VirtualHost::Press(Key key, double delay) { keys_.push_back({key, delay, NAN}); }

void VirtualHost::Type(const std::string& chars, double delay) {
  for (char c : chars) Press(Key::Ascii(static_cast<std::uint8_t>(c)), delay);
}

void VirtualHost::PressAtElapsed(double elapsed, Key key) { keys_.push_back({key, 0, origin_ + elapsed}); }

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
  double target = maxSeconds < 0 ? next : std::min(next, now_ + maxSeconds);
  if (std::isinf(target)) throw ScriptEnded();
  if (target > limit_) {
    now_ = limit_;
    throw TimeLimitReached();
  }
  if (target > now_) now_ = target;
}

}  // namespace vtx::test
