// The error numbers the serial port reports, and the one table that turns an
// operating-system errno into them.
#pragma once

#include <cerrno>

namespace vtx::serial_errors {

inline constexpr int kDeviceTimeout = 24;      // a write that could not finish
inline constexpr int kBadFileNumber = 52;      // the port is not open
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDeviceUnavailable = 68;  // no such port, or in use
inline constexpr int kPermissionDenied = 70;

// The error number for a failed serial-port call that set errno to err.
inline int FromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EBUSY:
    case EWOULDBLOCK:  // the lock is held: another program has the instrument
      return kDeviceUnavailable;
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    case ETIMEDOUT:
      return kDeviceTimeout;
    case EBADF:
      return kBadFileNumber;
    case EIO:
    default:
      return kDeviceIoError;
  }
}

}  // namespace vtx::serial_errors
