// The platform services the program is written against. Each service is a
// small interface with a Linux implementation (platform/linux_*.cpp) and a
// test double (tests/support). The program never reaches the operating
// system except through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_numbers.h"

namespace vtx {

// A key in the PC form: a character, or (Char == 0) an extended key given by
// its scan code.
struct Key {
  std::uint8_t Char = 0;
  std::uint8_t Scan = 0;
  bool IsExtended() const { return Char == 0; }
  static constexpr Key Ascii(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key Extended(std::uint8_t scan) { return Key{0, scan}; }
  bool operator==(const Key&) const = default;
};

namespace scan {
inline constexpr std::uint8_t F5 = 63, F6 = 64, Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79,
                              Down = 80, PgDn = 81, Ins = 82, Del = 83;
}

// The control characters the screens act on, as a key's Char.
namespace ascii {
inline constexpr std::uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27;
}

// Calendar date and time of day as the local clock shows it. Seconds is the
// exact second of the minute including its fraction.
struct LocalTime {
  int Year = 2000, Month = 1, Day = 1;
  int Hour = 0, Minute = 0;
  double Second = 0;
  // How far local time is ahead of UTC at that moment, where the clock knows.
  std::optional<int> UtcOffsetSeconds{};
  double SecondsSinceMidnight() const { return Hour * 3600.0 + Minute * 60.0 + Second; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key that has arrived, without waiting.
  virtual std::optional<Key> Read() = 0;
};

// One serial stream to the instrument. Error results are the system's error
// numbers (0 = success), see platform/error_numbers.h.
// Why the last open of a serial port failed, in what the user can act on:
// the box the program shows says only that the port gave no response.
struct SerialOpenFailure {
  enum class Cause { None, NoSuchDevice, PermissionDenied, Busy, Other };
  Cause Kind = Cause::None;
  std::string Device;        // the device tried
  std::string Group;         // permission denied: the group that may open it, "" when unknown
  bool InGroup = false;      // ... and the user is in it (the login session predates it)
  std::string Holder;        // busy: the program that holds it, "" when the system does not say
  std::string SystemReason;  // other: the system's words for it
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens COM1 or COM2 (portDigit '1' or '2') at 1200 baud, 8N2, no handshake.
  virtual ErrorNumber Open(char portDigit) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual ErrorNumber Write(const std::string& bytes) = 0;
  // Number of characters waiting to be read.
  virtual int Available() = 0;
  virtual std::string Read(int count) = 0;
  // File descriptor to poll for arriving characters, -1 when none.
  virtual int PollFd() const { return -1; }
  // Why the last Open failed; Cause::None after one that worked.
  virtual SerialOpenFailure LastOpenFailure() const { return {}; }
};

// Blocks until input may have arrived (a key, serial characters while
// watchSerial) or maxSeconds have passed; maxSeconds < 0 waits for input only.
class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void Wait(double maxSeconds, bool watchSerial) = 0;
};

// The sounding device behind the tone queue.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  // A tone of freq hertz starts now and is to last ticks clock ticks.
  virtual void Start(int freq, double ticks) = 0;
  // The sounding tone, if any, is cut off now.
  virtual void Stop() = 0;
};

struct DisplayGrid;
class Graphics;

// Where the screen model is shown to the user.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Present(const DisplayGrid& grid) = 0;
  // Leaves the full-screen terminal for a command shell, and comes back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // True when the display can show a graphics screen (as braille dots or
  // as an image).
  virtual bool CanShowGraphics() const { return false; }
  // Shows the graphics screen as an image of its pixels; false when this
  // display cannot, and the screen is to be presented as a grid instead.
  virtual bool PresentPicture(const Graphics& screen) { return false; }
};

// What a file-status query finds about a name.
struct FileStatus {
  enum class Kind { Regular, Directory, Other };
  Kind Type = Kind::Other;
  std::uint64_t Size = 0;
  bool ReadOnly = false;  // no write permission bit is set
  LocalTime Modified;     // the last modification, by the local clock
};

// Where a replace failed: the file could not be made at all, or a later step
// (write, sync, rename, directory sync) failed. The old file is whole either
// way.
enum class ReplaceStep { Create, Write };

struct ReplaceResult {
  ErrorNumber Error;
  ReplaceStep Step = ReplaceStep::Create;
};

// The file system, in the current directory unless a name says otherwise.
// Results are the system's error numbers (0 = success, see
// platform/error_numbers.h). Nothing here ever blocks on a special file:
// anything but a regular file is refused as a path/file access error.
class Files {
 public:
  virtual ~Files() = default;
  // Opens the name for input and closes it again, as the file-name test
  // does. A name in a directory that does not exist is "path not found".
  virtual ErrorNumber OpenForInput(const std::string& name) = 0;
  // Reads the whole file, or its first maxBytes bytes, into bytes.
  virtual ErrorNumber ReadWhole(const std::string& name, std::string& bytes,
                                std::size_t maxBytes = static_cast<std::size_t>(-1)) = 0;
  // Reads the file from its end towards its start, in blocks of at most
  // blockBytes through one open descriptor, and hands each block to take,
  // the last one first, until take returns false or the start is reached:
  // a reader that wants only a file's end never holds more than a block.
  // The size is the one the file has when it is opened; what is appended
  // meanwhile is not read, and a file that shrinks meanwhile ends the read.
  virtual ErrorNumber ReadBackwards(const std::string& name, std::size_t blockBytes,
                                    const std::function<bool(std::string_view block)>& take) = 0;
  // Puts bytes in place of the named file as a whole: a crash at any moment
  // leaves either the old file or the new one. A write-protected file is not
  // replaced; the permissions of the old file are kept.
  virtual ReplaceResult ReplaceWhole(const std::string& name, const std::string& bytes) = 0;
  // Appends line (with whatever line end it carries) and syncs it; the file
  // is created by the first line. Whole or absent: after a failure the file
  // has the length it had before.
  virtual ErrorNumber AppendLine(const std::string& name, const std::string& line) = 0;
  // The names in a directory ("." and ".." left out), in no set order.
  virtual ErrorNumber ListDirectory(const std::string& dir, std::vector<std::string>& names) = 0;
  // The status of a name; a symbolic link is followed.
  virtual ErrorNumber Stat(const std::string& name, FileStatus& status) = 0;
  // True when the name cannot be followed to a file because its symbolic
  // links go round in a loop (or nest deeper than the system follows). Its
  // error number is a device error, as for any failure the table does not
  // know; this tells the cause apart for a message that names it.
  virtual bool IsLinkLoop(const std::string& name) { return false; }
  // The bytes an unprivileged program may still write on the file system
  // that holds dir.
  virtual ErrorNumber FreeSpace(const std::string& dir, std::uint64_t& bytes) = 0;
};

class Shell;        // platform/process/shell.h
class LiveOutlets;  // platform/live/live_outlets.h
class GpsReceiver;  // platform/gps/gps_receiver.h

// The first parallel printer port. Nothing here ever blocks: a byte the
// printer cannot take now is refused, and the caller offers it again after
// a short wait through the event pump.
struct PrinterReply {
  bool Done = false;        // the byte was taken; the printout is out
  std::uint8_t Status = 0;  // the status byte at that moment
  ErrorNumber Error;        // Finish: why the printout did not reach the printer (none: it did)
};

class PrinterPort {
 public:
  // The bits of the status byte.
  static constexpr std::uint8_t kNotBusy = 0x80, kOutOfPaper = 0x20, kSelected = 0x10, kIoError = 0x08,
                                kTimedOut = 0x01;
  virtual ~PrinterPort() = default;
  // The status request.
  virtual std::uint8_t Status() = 0;
  // The initialise request: the printer drops what it holds.
  virtual void Initialise() = 0;
  // Character output. Not done: the printer is busy (offer it again soon),
  // or, with the time-out bit, it has taken nothing for its time-out period.
  virtual PrinterReply SendByte(std::uint8_t byte) = 0;
  // Ends the printout: what is held goes out, a print command is awaited.
  // Not done as for a byte; once done, Error tells whether it got through.
  virtual PrinterReply Finish() = 0;
  // Gives the printout up at once, for a printer that takes nothing: what
  // is held is dropped and a print command is stopped.
  virtual void Abandon() = 0;
};

struct Platform {
  Clock& clock;
  Keyboard& keyboard;
  Waiter& waiter;
  Display& display;
  ToneOutput& tone;
  SerialPort& serial;
  Files& files;
  Shell& shell;
  PrinterPort& printer;
  // The stream, broker and alarm command; none when no variable sets one.
  LiveOutlets* live = nullptr;
  // The GPS, in survey mode only; none otherwise.
  GpsReceiver* gps = nullptr;
};

inline constexpr double kTicksPerSecond = 18.2;

}  // namespace vtx
