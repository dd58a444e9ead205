#include "platform/files/file_problem_text.h"

#include "platform/error_numbers.h"

namespace vtx {

std::string FileReadProblem(Files& files, const std::string& name, ErrorNumber error) {
  // A loop of links has no error number of its own: it is told apart from a
  // failing device by asking.
  if (error == kDeviceIoError && files.IsLinkLoop(name)) return "too many levels of symbolic links (a link loop)";
  switch (error.Value()) {
    case kFileNotFound.Value(): return "no such file";
    case kPathNotFound.Value(): return "no such folder";
    case kPermissionDenied.Value(): return "permission denied";
    case kPathFileAccessError.Value(): return "not a regular file";
    case kDeviceIoError.Value(): return "read error (the device failed)";
    default: return "cannot be read (error " + std::to_string(error.Value()) + ")";
  }
}

std::string FileWriteProblem(ErrorNumber error) {
  switch (error.Value()) {
    // The file is made new beside its name, so a name that is not there is
    // a folder that is not there.
    case kFileNotFound.Value():
    case kPathNotFound.Value(): return "no such folder";
    case kPermissionDenied.Value(): return "permission denied";
    case kPathFileAccessError.Value(): return "not a regular file";
    // A full disk and the file-size limit have the one error number.
    case kDiskFull.Value(): return "no room: the disk is full, or the file would pass the file-size limit";
    case kBadFileName.Value(): return "not a valid file name";
    case kTooManyFiles.Value(): return "too many files open";
    case kDeviceIoError.Value(): return "write error (the device failed)";
    default: return "error " + std::to_string(error.Value());
  }
}

}  // namespace vtx
