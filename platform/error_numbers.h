// The system's error numbers, and the one table that turns an
// operating-system errno into them. Every fallible step reports one of
// these to the error handler; probes record them.
#pragma once

namespace vtx {

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kDeviceTimeout = 24;      // a device (printer, serial port) did not answer
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;

// Where the failing call was made: a missing file is "file not found", a
// missing or busy device is "device unavailable".
enum class ErrnoSource { File, Device };

// The error number of an operating-system errno.
int ErrorNumberFromErrno(int err, ErrnoSource source = ErrnoSource::File);

}  // namespace vtx
