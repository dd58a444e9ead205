// A model of the analyser and its data logger at the far end of the serial
// link. It answers the live handshake (ENQ, command byte, echo, STX, reply)
// and the logger's plain-text commands, paces its output at 1200 baud 8N2,
// and can be told to misbehave. It never reads a clock: every call is given
// the time, so it runs on virtual time in tests and on real time in vtx-sim.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/config_record.h"

namespace vtx {

// One stored logger sample: the 4-character value field and the logger's
// clock as YYMMDDhhmmss (two-digit year).
struct SimLoggerSample {
  std::string Field;
  std::string Stamp;
};
using SimLoggerDataSet = std::vector<SimLoggerSample>;

// Ways the simulated instrument can fail.
struct SimFaults {
  bool NoEcho = false;        // command bytes are never echoed
  double EchoDelay = 0;       // echo this many seconds late (beyond the usual latency)
  std::string EchoPrefix;     // characters sent just before the echo
  std::string EchoSuffix;     // and just after it
  bool Silent = false;        // no reply to a reading request
  bool Garbage = false;       // noise characters mixed into every reply
  bool ShortReplies = false;  // replies lose their tail (a truncated reading)
  bool NonComm = false;       // an instrument without the communication option
  bool Disconnected = false;  // nothing at all comes back
  // The data logger's own faults.
  double LoggerReplyDelay = 0;            // logger replies this many seconds late
  bool ReadBackLineEnd = false;           // "S" and "T" answers end with CR LF
  bool OldFirmware = false;               // answers "K" as revision F, ignores "O"
  bool RefuseClock = false;               // "A" is not echoed and the clock stays
  bool RefuseClear = false;               // "B" is not answered and the memory stays
  bool ClockLineEnd = false;              // the "A" echo ends with CR LF (the clock is set)
  bool ClearLineEnd = false;              // the "B" answer ends with CR LF (the memory is cleared)
  std::optional<int> RecordsBeforeShort;  // "F"/"G" replies cut short after this many
};

// Applies a fault by its vtx-sim name ("no-echo", "late-echo", "echo-noise",
// "silence", "garbage", "short", "noncomm", "disconnected", and for the
// logger "late-reply", "readback-line-end", "old-firmware", "refuse-clock",
// "refuse-clear", "clock-line-end", "clear-line-end", "short-download";
// "none" clears them all).
// False for an unknown name.
bool ApplyFaultName(SimFaults& faults, std::string_view name);

class SimInstrument;

// One line of vtx-sim's control channel, which changes the instrument while
// a run goes on: a fault name as for ApplyFaultName ("none" clears them), or
// "burst N", N noise characters put on the line at once (a motor starting
// beside the cable). False for a line it does not know; nothing changes then.
bool ApplyControlLine(SimInstrument& instrument, std::string_view line, double now);

struct SimReceivedByte {
  double Time;
  std::uint8_t Byte;
};

class SimInstrument {
 public:
  static constexpr double kCharSeconds = 11.0 / 1200.0;  // start + 8 data + 2 stop bits
  static constexpr double kLatency = 0.004;              // before the first character of a reply
  static constexpr double kCommandGap = 0.1;             // a pause this long ends a partial command

  static constexpr std::uint8_t kEnq = 5, kStx = 2;
  static constexpr std::uint8_t kReadingRequest = 190, kUnitsQuery = 239, kPrePoll = 237, kAlarmOn = 232,
                                kAlarmOff = 233;

  // The ppm model reports in ppm, the mg/m3 model in mg/m3.
  explicit SimInstrument(InstrumentModel model = InstrumentModel::MgM3_726, std::uint64_t seed = 1);

  // Bytes from the PC, arriving at time now.
  void Receive(std::string_view bytes, double now);
  // The reply characters due by now, taken out of the output queue.
  std::string TakeOutput(double now);
  int PendingOutput(double now) const;
  double NextOutputTime() const;

  // --- settings ---
  InstrumentModel Model() const { return model_; }
  void SetModel(InstrumentModel model) { model_ = model; }
  SimFaults& Faults() { return faults_; }
  const SimFaults& Faults() const { return faults_; }
  // The next reading requests answer these value fields in turn (each sent
  // as given, followed by ","); the generator takes over when they run out.
  void ScriptReadings(std::vector<std::string> fields);
  // Delay between STX and the reading reply; unset means 0.5 to 1 s, varying.
  void SetReadingDelay(std::optional<double> seconds) { readingDelay_ = seconds; }
  // Whether the cable is in (an unplugged instrument's port cannot be opened).
  void SetPlugged(bool plugged) { plugged_ = plugged; }
  // Puts count noise characters on the line from now, behind anything
  // already queued; replies queue behind them in turn.
  void SendNoise(std::size_t count, double now);
  bool Plugged() const { return plugged_; }

  // --- state the tests read ---
  bool AlarmOn() const { return alarmOn_; }
  int ReadingRequests() const { return readingRequests_; }
  const std::vector<SimReceivedByte>& ReceivedLog() const { return received_; }
  std::string ReceivedBytes() const;  // everything received, in order
  void ClearReceivedLog() { received_.clear(); }

  // --- the data logger ---
  std::vector<SimLoggerDataSet>& LoggerMemory() { return memory_; }
  const std::vector<SimLoggerDataSet>& LoggerMemory() const { return memory_; }
  // The revision "K" answers with (F under the old-firmware fault).
  char Revision() const { return faults_.OldFirmware ? 'F' : revision_; }
  void SetRevision(char r) { revision_ = r; }
  std::optional<bool> DoubleCheck() const { return doubleCheck_; }
  const std::string& IntervalCommand() const { return intervalCommand_; }
  const std::string& SetPointCommand() const { return setPointCommand_; }
  // What "T" answers until the next "D": any text, so a test can give a
  // short or odd answer.
  void SetSetPointCommand(std::string command) { setPointCommand_ = std::move(command); }
  const std::string& LoggerClock() const { return loggerClock_; }  // YYMMDDhhmmss last set

  // Two data sets of plausible readings, as a logger out in the field holds,
  // with a peak over the default set-point (0.050) in each.
  static std::vector<SimLoggerDataSet> DefaultLoggerMemory(std::uint64_t seed);

 private:
  struct Pending {
    double Due;
    char Byte;
  };

  void HandleByte(std::uint8_t b, double now);
  void HandleLoggerCommand(const std::string& cmd, double now);
  void Confirm(double now);  // STX after a command byte
  // Queues text to go out on the line no earlier than at.
  void Send(std::string_view text, double at);
  void SendReply(std::string text, double at);  // a reply, subject to the faults
  std::string NextReadingField();
  std::uint64_t NextRandom();
  double Uniform(double lo, double hi);
  std::string UnitsLabel() const;
  std::string LoggerRecord(std::size_t index) const;

  InstrumentModel model_;
  std::uint64_t rng_;
  SimFaults faults_;
  bool plugged_ = true;
  std::optional<double> readingDelay_;
  std::deque<std::string> script_;
  std::deque<Pending> out_;
  double lineFreeAt_ = -std::numeric_limits<double>::infinity();  // last queued character ends
  std::vector<SimReceivedByte> received_;

  // live protocol
  bool afterEnq_ = false;
  std::optional<std::uint8_t> command_;  // echoed, waiting for STX
  bool alarmOn_ = false;
  int readingRequests_ = 0;
  int peakLeft_ = 0;  // readings still to come in the current peak
  double peakLevel_ = 0;

  // logger protocol
  std::string partial_;  // a logger command still missing characters
  double lastByteTime_ = -std::numeric_limits<double>::infinity();
  std::vector<SimLoggerDataSet> memory_;
  std::size_t cursor_ = 0;  // next record for "G"
  int recordsSent_ = 0;     // replies to "F" and "G" so far
  char revision_ = 'H';
  std::optional<bool> doubleCheck_;
  std::string intervalCommand_ = "C05";
  std::string setPointCommand_ = "D000050";
  std::string loggerClock_;
};

}  // namespace vtx
