/*
 * Turns bytes received from the PC into reply characters, each with the time it is due. Receive
 * logs a byte and hands it to HandleByte, which treats it as part of the live handshake, completed
 * by Confirm, or gathers it into a logger command for HandleLoggerCommand. Replies pass through
 * SendReply, where the faults damage them, to Send, which queues them at line speed; echoes and
 * noise bursts go to Send directly. Characters stay queued until TakeOutput is called with a late
 * enough time. Random choices during a run draw from rng_, so the same seed and the same calls
 * repeat it.
 */
#include "sim/instrument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace vtx {

namespace {

// A reading as the instrument writes it into its 4-character field.
std::string FormatField(double v) {
  char buf[16];
  // Rounding comes before the choice of format: 0.9996 gives 1000 and is written "1.00", where
  // ".%03ld" would need five characters. The limits 9.995 and 50.05 likewise stop "%.2f" and
  // "%.1f" before they round up to "10.00" and "50.1".
  long thousandths = std::lround(v * 1000.0);
  if (thousandths < 1000) {
    std::snprintf(buf, sizeof buf, ".%03ld", std::max(0L, thousandths));
  } else if (v < 9.995) {
    std::snprintf(buf, sizeof buf, "%.2f", v);
  } else if (v < 50.05) {
    std::snprintf(buf, sizeof buf, "%.1f", v);
  } else {
    return "/HL ";
  }
  return buf;
}

// Characters a bad cable or a noisy line puts between the real ones.
constexpr char kNoise[] = {'\x00', '\xff', '~', '\x7f', '#', '\x1b', '\xb0', '%'};

// The length of a logger command by its first letter; 0 for none.
std::size_t LoggerCommandLength(char first) {
  // The lengths count the letter itself, so "C05" is 3 and "A" with its twelve clock digits is 13.
  // HandleLoggerCommand indexes into the command relying on them, so a new command needs an entry
  // in both switches.
  switch (first) {
    case 'H':
    case 'T':
    case 'F':
    case 'G':
    case 'K':
    case 'S':
    case 'B': return 1;
    case 'O': return 2;
    case 'C': return 3;
    case 'D': return 7;
    case 'A': return 13;
    default: return 0;
  }
}

// SplitMix64: small, fast and the same on every platform, unlike the
// standard distributions.
std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

double UnitInterval(std::uint64_t& state) {
  // The shift leaves 53 bits, as many as a double holds exactly, and the factor is 2 to the power
  // -53, so the result can be 0 but never 1.
  return static_cast<double>(SplitMix(state) >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace

// Faults add up: each name sets its own fields and leaves the others alone, and only "none" resets
// the whole struct. An unknown name changes nothing.
bool ApplyFaultName(SimFaults& faults, std::string_view name) {
  if (name == "none") faults = SimFaults{};
  else if (name == "no-echo") faults.NoEcho = true;
  else if (name == "late-echo") faults.EchoDelay = 3.0;
  else if (name == "echo-noise") {
    faults.EchoPrefix = ".0";
    faults.EchoSuffix = "\r";
  } else if (name == "silence") faults.Silent = true;
  else if (name == "garbage") faults.Garbage = true;
  else if (name == "short") faults.ShortReplies = true;
  else if (name == "noncomm") faults.NonComm = true;
  else if (name == "disconnected") faults.Disconnected = true;
  else if (name == "late-reply") faults.LoggerReplyDelay = 0.5;
  else if (name == "readback-line-end") faults.ReadBackLineEnd = true;
  else if (name == "old-firmware") faults.OldFirmware = true;
  else if (name == "refuse-clock") faults.RefuseClock = true;
  else if (name == "refuse-clear") faults.RefuseClear = true;
  else if (name == "clock-line-end") faults.ClockLineEnd = true;
  else if (name == "clear-line-end") faults.ClearLineEnd = true;
  else if (name == "short-download") faults.RecordsBeforeShort = 10;
  else return false;
  return true;
}

bool ApplyControlLine(SimInstrument& instrument, std::string_view line, double now) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  constexpr std::string_view kBurst = "burst ";
  if (line.substr(0, kBurst.size()) == kBurst) {
    std::string_view digits = line.substr(kBurst.size());
    // At most five digits and nothing else, so stoul cannot throw and a burst is at most 99999
    // characters. A bare "burst" has lost its blank to the trimming above, misses this branch and
    // is refused as an unknown fault name.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    instrument.SendNoise(static_cast<std::size_t>(std::stoul(std::string(digits))), now);
    return true;
  }
  return ApplyFaultName(instrument.Faults(), line);
}

// The logger memory is built from a generator state of its own, so its contents do not shift the
// sequence that rng_ gives the live readings.
SimInstrument::SimInstrument(InstrumentModel model, std::uint64_t seed)
    : model_(model), rng_(seed), memory_(DefaultLoggerMemory(seed)) {}

std::uint64_t SimInstrument::NextRandom() { return SplitMix(rng_); }

double SimInstrument::Uniform(double lo, double hi) { return lo + (hi - lo) * UnitInterval(rng_); }

std::string SimInstrument::UnitsLabel() const { return model_ == InstrumentModel::Ppm548 ? "  PPM  " : " MG/M3 "; }

// Replaces whatever is left of an earlier script rather than adding to it.
void SimInstrument::ScriptReadings(std::vector<std::string> fields) { script_.assign(fields.begin(), fields.end()); }

std::string SimInstrument::ReceivedBytes() const {
  std::string all;
  all.reserve(received_.size());
  for (const auto& r : received_) all.push_back(static_cast<char>(r.Byte));
  return all;
}

void SimInstrument::Receive(std::string_view bytes, double now) {
  for (char c : bytes) {
    auto b = static_cast<std::uint8_t>(c);
    // Logged before it is handled, so the log also shows bytes sent while the instrument is
    // disconnected.
    received_.push_back({now, b});
    HandleByte(b, now);
  }
}

void SimInstrument::HandleByte(std::uint8_t b, double now) {
  if (faults_.Disconnected) return;
  // The PC sends each command in one go; a pause means what came before was
  // all there is, so an unfinished command is forgotten.
  if (now - lastByteTime_ > kCommandGap) {
    // command_ is kept across the pause: a PC that waits for a late echo may send its STX long
    // after the command byte.
    partial_.clear();
    afterEnq_ = false;
  }
  lastByteTime_ = now;

  // Checked ahead of ENQ and STX, so the byte after ENQ is the command whatever its value. It is
  // remembered even when the echo is suppressed, and an STX then still confirms it.
  if (afterEnq_) {
    afterEnq_ = false;
    command_ = b;
    if (!faults_.NoEcho) {
      std::string echo = faults_.EchoPrefix;
      echo.push_back(static_cast<char>(b));
      echo += faults_.EchoSuffix;
      Send(echo, now + kLatency + faults_.EchoDelay);
    }
    return;
  }
  if (b == kEnq) {
    afterEnq_ = true;
    partial_.clear();
    return;
  }
  if (b == kStx) {
    if (command_) Confirm(now);
    return;
  }
  partial_.push_back(static_cast<char>(b));
  std::size_t need = LoggerCommandLength(partial_[0]);
  // A byte that starts no command is dropped by itself, and the next byte gets a fresh try.
  if (need == 0) {
    partial_.clear();
  } else if (partial_.size() == need) {
    std::string cmd;
    cmd.swap(partial_);
    HandleLoggerCommand(cmd, now);
  }
}

void SimInstrument::Confirm(double now) {
  std::uint8_t cmd = *command_;
  // Cleared before acting, so a second STX without a new command byte does nothing.
  command_.reset();
  const double at = now + kLatency;
  switch (cmd) {
    case kPrePoll:
      if (faults_.NonComm) SendReply("/NCV,", at);
      break;
    case kUnitsQuery: SendReply(UnitsLabel() + ",", at); break;
    case kReadingRequest: {
      ++readingRequests_;
      // Counted from the STX in place of the usual latency, not on top of it. The request is
      // counted above even when no reading goes out.
      double delay = readingDelay_ ? *readingDelay_ : Uniform(0.5, 1.0);
      if (faults_.NonComm) {
        SendReply("/NCV,", at);
      } else if (!faults_.Silent) {
        SendReply(NextReadingField() + ",", now + delay);
      }
      break;
    }
    case kAlarmOn: alarmOn_ = true; break;
    case kAlarmOff: alarmOn_ = false; break;
    default: break;
  }
}

std::string SimInstrument::NextReadingField() {
  // Scripted fields use no random numbers here. Otherwise the order of the draws below decides
  // what a seed produces, and changing it changes every later reading.
  if (!script_.empty()) {
    std::string f = std::move(script_.front());
    script_.pop_front();
    return f;
  }
  static constexpr const char* kStatus[] = {"/888", "/EEE", "/HHH", "/LLL", "/PPP"};
  if (peakLeft_ == 0 && UnitInterval(rng_) < 0.02) {
    return kStatus[NextRandom() % std::size(kStatus)];
  }
  // A peak lasts 2 to 5 readings, the first of them returned by this same call. Each varies around
  // peakLevel_, so a level of 0.055 can read as low as 0.044. No status code interrupts a peak.
  if (peakLeft_ == 0 && UnitInterval(rng_) < 0.04) {
    peakLevel_ = Uniform(0.055, 0.25);
    peakLeft_ = 2 + static_cast<int>(NextRandom() % 4);
  }
  if (peakLeft_ > 0) {
    --peakLeft_;
    return FormatField(peakLevel_ * Uniform(0.8, 1.1));
  }
  return FormatField(Uniform(0.005, 0.030));
}

void SimInstrument::HandleLoggerCommand(const std::string& cmd, double now) {
  const double at = now + kLatency + faults_.LoggerReplyDelay;
  const std::string readBackEnd = faults_.ReadBackLineEnd ? "\r\n" : "";
  switch (cmd[0]) {
    case 'H': SendReply("H" + UnitsLabel(), at); break;
    case 'T': SendReply(setPointCommand_ + readBackEnd, at); break;
    case 'F': cursor_ = 0; [[fallthrough]];
    case 'G': {
      std::string record = LoggerRecord(cursor_);
      // Every record starts with a blank that is replaced by the letter of the command being
      // answered.
      record[0] = cmd[0];
      // Past the end the logger keeps answering "/AAA".
      if (record.compare(1, 4, "/AAA") != 0) ++cursor_;
      // Keeps the letter, the field and five characters of the stamp out of 17. The count runs
      // over all "F" and "G" replies and "F" does not restart it, so with a limit of 10 the
      // eleventh reply and all later ones are cut.
      if (faults_.RecordsBeforeShort && recordsSent_ >= *faults_.RecordsBeforeShort) record.resize(10);
      ++recordsSent_;
      SendReply(record, at);
      break;
    }
    case 'K': SendReply(std::string("MEMSTOR REV ") + Revision(), at); break;
    case 'O':
      // Older firmware does not know double checking and ignores it.
      if (Revision() >= 'G' && (cmd[1] == '0' || cmd[1] == '1')) doubleCheck_ = cmd[1] == '1';
      break;
    case 'C': intervalCommand_ = cmd; break;
    case 'S': SendReply(intervalCommand_ + readBackEnd, at); break;
    case 'D': setPointCommand_ = cmd; break;
    case 'A':
      if (faults_.RefuseClock) break;
      loggerClock_ = cmd.substr(1);
      SendReply(cmd + (faults_.ClockLineEnd ? "\r\n" : ""), at);
      break;
    case 'B':
      if (faults_.RefuseClear) break;
      memory_.clear();
      cursor_ = 0;
      SendReply(faults_.ClearLineEnd ? "B\r\n" : "B", at);
      break;
  }
}

// The records in the order "F" and "G" hand them out: the samples of each
// data set, "/III" between two data sets, and "/AAA" after the last.
std::string SimInstrument::LoggerRecord(std::size_t index) const {
  std::string stamp = "000000000000";
  std::size_t pos = 0;
  for (std::size_t s = 0; s < memory_.size(); ++s) {
    const auto& set = memory_[s];
    // With the default sets of 24 and 40 samples, indexes 0 to 23 are the first set, 24 is "/III",
    // 25 to 64 are the second set, and 65 onwards is "/AAA".
    if (index < pos + set.size()) {
      const auto& sample = set[index - pos];
      std::string field = (sample.Field + "    ").substr(0, 4);
      std::string when = (sample.Stamp + "000000000000").substr(0, 12);
      return " " + field + when;
    }
    pos += set.size();
    // Separators and the end mark carry the stamp of the last sample before them; an empty set
    // leaves it as it was, and an empty memory gives zeros.
    if (!set.empty()) stamp = (set.back().Stamp + "000000000000").substr(0, 12);
    if (s + 1 < memory_.size()) {
      if (index == pos) return " /III" + stamp;
      ++pos;
    }
  }
  return " /AAA" + stamp;
}

void SimInstrument::SendReply(std::string text, double at) {
  // Three fifths are kept, but at least one character: ".023," becomes ".02". The cut comes before
  // the noise, so noise characters are not cut off.
  if (faults_.ShortReplies && text.size() > 1) text.resize(std::max<std::size_t>(1, text.size() * 3 / 5));
  if (faults_.Garbage) {
    text.insert(text.begin(), kNoise[NextRandom() % std::size(kNoise)]);
    // The first insertion makes the text non-empty, so the remainder is defined even for an empty
    // reply. The second character lands anywhere behind the first, the very end included.
    text.insert(text.begin() + static_cast<long>(1 + NextRandom() % text.size()),
                kNoise[NextRandom() % std::size(kNoise)]);
  }
  Send(text, at);
}

void SimInstrument::SendNoise(std::size_t count, double now) {
  std::string noise;
  for (std::size_t i = 0; i < count; ++i) noise.push_back(kNoise[NextRandom() % std::size(kNoise)]);
  Send(noise, now);
}

void SimInstrument::Send(std::string_view text, double at) {
  // One character at a time on the line: a reply waits for the one before.
  double start = std::max(at, lineFreeAt_);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character is due when its last stop bit has passed, so five characters take about 46 ms.
    // Due times never decrease along the queue, which lets TakeOutput and PendingOutput stop at
    // the first one not yet due.
    out_.push_back({start + static_cast<double>(i + 1) * kCharSeconds, text[i]});
  }
  if (!text.empty()) lineFreeAt_ = out_.back().Due;
}

std::string SimInstrument::TakeOutput(double now) {
  std::string due;
  while (!out_.empty() && out_.front().Due <= now) {
    due.push_back(out_.front().Byte);
    out_.pop_front();
  }
  return due;
}

int SimInstrument::PendingOutput(double now) const {
  int n = 0;
  for (const auto& p : out_) {
    if (p.Due > now) break;
    ++n;
  }
  return n;
}

double SimInstrument::NextOutputTime() const {
  // Infinity means nothing is queued; the main loop then sleeps without a time limit.
  return out_.empty() ? std::numeric_limits<double>::infinity() : out_.front().Due;
}

std::vector<SimLoggerDataSet> SimInstrument::DefaultLoggerMemory(std::uint64_t seed) {
  std::uint64_t state = seed ^ 0x5EEDF00DULL;
  struct Plan {
    int Year, Month, Day, Hour, Minute, IntervalMin, Samples;
  };
  // Two recordings of July 1996 at different intervals.
  static constexpr Plan kPlans[] = {{96, 7, 4, 9, 0, 5, 24}, {96, 7, 5, 13, 30, 1, 40}};
  std::vector<SimLoggerDataSet> sets;
  for (const Plan& plan : kPlans) {
    SimLoggerDataSet set;
    int minutes = plan.Hour * 60 + plan.Minute;
    // A peak of two readings over the set-point, with background readings
    // before and after it, so that the alarm is raised and cleared again.
    int peakAt = 2 + static_cast<int>(SplitMix(state) % static_cast<std::uint64_t>(plan.Samples - 6));
    for (int i = 0; i < plan.Samples; ++i, minutes += plan.IntervalMin) {
      double v = 0.005 + 0.025 * UnitInterval(state);
      if (i == peakAt || i == peakAt + 1) v = 0.055 + 0.1 * UnitInterval(state);
      std::string field = FormatField(v);
      if (i == plan.Samples - 2 && &plan == &kPlans[1]) field = "/888";
      char stamp[16];
      // Minutes past midnight carry into the day but not into the month, so a plan has to end
      // within its month.
      int day = plan.Day + minutes / 1440;
      int m = minutes % 1440;
      std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", plan.Year, plan.Month, day, m / 60, m % 60, 0);
      set.push_back({field, stamp});
    }
    sets.push_back(std::move(set));
  }
  return sets;
}

}  // namespace vtx
