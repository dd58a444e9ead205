// The system's error numbers, and the one table that turns an
// operating-system errno into them. Every fallible step reports one of
// these to the error handler; probes record them.
#pragma once

#include <ostream>

namespace vtx {

// A system error number; the default, 0, is success. A number becomes one
// only on purpose, so a count or a descriptor is never taken for an error.
class ErrorNumber {
 public:
  constexpr ErrorNumber() = default;
  constexpr explicit ErrorNumber(int number) : number_(number) {}
  constexpr int Value() const { return number_; }
  // True for a failure.
  constexpr explicit operator bool() const { return number_ != 0; }
  friend constexpr bool operator==(ErrorNumber, ErrorNumber) = default;
  friend void PrintTo(ErrorNumber e, std::ostream* os) { *os << e.number_; }

 private:
  int number_ = 0;
};

inline constexpr ErrorNumber kNoError{};
inline constexpr ErrorNumber kIllegalFunctionCall{5};
inline constexpr ErrorNumber kOutOfMemory{7};
inline constexpr ErrorNumber kDeviceTimeout{24};  // a device (printer, serial port) did not answer
inline constexpr ErrorNumber kOutOfPaperError{27};
inline constexpr ErrorNumber kBadFileNumber{52};
inline constexpr ErrorNumber kFileNotFound{53};
inline constexpr ErrorNumber kDeviceIoError{57};
inline constexpr ErrorNumber kFileAlreadyExists{58};
inline constexpr ErrorNumber kDiskFull{61};
inline constexpr ErrorNumber kBadFileName{64};
inline constexpr ErrorNumber kTooManyFiles{67};
inline constexpr ErrorNumber kDeviceUnavailable{68};
inline constexpr ErrorNumber kPermissionDenied{70};
inline constexpr ErrorNumber kDiskNotReady{71};
inline constexpr ErrorNumber kRenameAcrossDisks{74};
inline constexpr ErrorNumber kPathFileAccessError{75};
inline constexpr ErrorNumber kPathNotFound{76};

// Where the failing call was made: a missing file is "file not found", a
// missing or busy device is "device unavailable".
enum class ErrnoSource { File, Device };

// The error number of an operating-system errno.
ErrorNumber ErrorNumberFromErrno(int err, ErrnoSource source = ErrnoSource::File);

}  // namespace vtx
