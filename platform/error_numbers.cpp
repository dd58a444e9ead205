/*
 * Maps an errno to the program's error number in two stages: a device failure is first tried
 * against the few codes that mean something else for a port, and what that leaves goes through the
 * common table.
 */
#include "platform/error_numbers.h"

#include <cerrno>

namespace vtx {

ErrorNumber ErrorNumberFromErrno(int err, ErrnoSource source) {
  if (source == ErrnoSource::Device) {
    switch (err) {
      case ENOENT:
      case ENOTDIR:
      case EWOULDBLOCK: return kDeviceUnavailable;  // no such port, or in use
      case EINVAL: return kDeviceIoError;           // the device refused its line settings
      default: break;
    }
  }
  switch (err) {
    case 0: return kNoError;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case EEXIST: return kFileAlreadyExists;
    case EISDIR: return kPathFileAccessError;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EBADF: return kBadFileNumber;
    case ENOMEM: return kOutOfMemory;
    case EXDEV: return kRenameAcrossDisks;
    case ETIMEDOUT: return kDeviceTimeout;
    case ENXIO:
    case ENODEV:
    case EBUSY: return kDeviceUnavailable;
    case ENOMEDIUM: return kDiskNotReady;
    // An errno with no case of its own is still a failure, so it must not come out as kNoError.
    default: return kDeviceIoError;
  }
}

}  // namespace vtx
