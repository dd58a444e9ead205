// What the instrument reports in place of a measurement: a reading in its
// units (0 to 50), or a status code that stands in for one. Both travel as
// one value, as the instrument, the logger and the data file hold them: a
// status is its code (53 and up), which no reading can reach.
#pragma once

namespace vtx {

// The instrument's conditions, by their codes.
enum class Status {
  HighLimit = 53,
  SensorSaturated = 54,
  BridgeAdjust = 55,
  SensorRegeneration = 56,
  LowAcLine = 57,
  LowBattery = 58,
  Undefined = 59,
  HighAcLine = 60,
  NonComm = 63,
  DataNotReceived = 64,
  Unrecognized = 65,
};

// Decoded values above this are status codes, not readings.
inline constexpr double StatusThreshold = 50.000;

class Level {
 public:
  constexpr Level() = default;
  // A value as decoded or stored: a reading, or a status by its code.
  constexpr explicit Level(double value) : value_(value) {}
  constexpr Level(Status status) : value_(static_cast<int>(status)) {}

  constexpr double Value() const { return value_; }
  constexpr bool IsStatus() const { return value_ > StatusThreshold; }
  constexpr bool Is(Status status) const { return value_ == static_cast<int>(status); }
  // Whether it can stand at or above an alarm level: every reading, and the
  // high-limit status (the reading ran off the top of the range). Every
  // other status says nothing about the air.
  constexpr bool CountsForAlarm() const { return value_ < static_cast<int>(Status::SensorSaturated); }

  constexpr bool operator==(const Level&) const = default;

 private:
  double value_ = 0;
};

}  // namespace vtx
