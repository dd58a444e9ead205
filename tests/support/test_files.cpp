// The fault-injecting file service of the tests.
#include "tests/support/test_files.h"

#include <cerrno>

#include "platform/error_numbers.h"

namespace vtx::test {

std::string DiskFaultName(const DiskFault& fault) {
  std::string name;
  for (char c : std::string(FileCallName(fault.Call))) name += c == ' ' ? '_' : c;
  if (fault.Nth != 1) name += std::to_string(fault.Nth);
  switch (fault.Errno) {
    case ENOSPC: return name + "_ENOSPC";
    case EIO: return name + "_EIO";
    case EACCES: return name + "_EACCES";
    case 0: return name + "_short";
    default: return name + "_errno" + std::to_string(fault.Errno);
  }
}

std::vector<DiskFault> EachStepWithEachErrno(const std::vector<std::pair<FileCall, int>>& steps) {
  std::vector<DiskFault> faults;
  for (const auto& [call, nth] : steps)
    for (int err : {ENOSPC, EIO, EACCES}) faults.push_back({call, nth, err});
  return faults;
}

void TestFiles::FailNth(FileCall call, int nth, int err) {
  ClearFaults();
  fault_ = Fault{call, nth, err};
}

void TestFiles::ShortWriteNth(int nth) {
  ClearFaults();
  fault_ = Fault{FileCall::Write, nth, 0};
}

void TestFiles::ClearFaults() {
  fault_.reset();
  calls_.fill(0);
  struck_ = shortWritePending_ = diskFull_ = false;
}

int TestFiles::BeforeCall(FileCall call) {
  int n = ++calls_[static_cast<std::size_t>(call)];
  if (call == FileCall::Write && diskFull_) return ENOSPC;
  if (!fault_ || fault_->Call != call || fault_->Nth != n) return 0;
  struck_ = true;
  if (fault_->Errno != 0) return fault_->Errno;
  shortWritePending_ = true;
  return 0;
}

std::size_t TestFiles::WriteAllowance(std::size_t size) {
  if (!shortWritePending_) return size;
  shortWritePending_ = false;
  diskFull_ = true;
  return size / 2;
}

ReplaceResult TestFiles::ReplaceWhole(const std::string& name, const std::string& bytes) {
  ReplaceResult result = LinuxFiles::ReplaceWhole(name, bytes);
  if (result.Error == 0 && onReplaced_) onReplaced_(name, bytes.size());
  return result;
}

int TestFiles::FreeSpace(const std::string& dir, std::uint64_t& bytes) {
  if (!freeSpace_) return LinuxFiles::FreeSpace(dir, bytes);
  bytes = 0;
  if (int err = BeforeCall(FileCall::FreeSpace)) return ErrorNumberFromErrno(err);
  std::int64_t free = freeSpace_();
  if (free < 0) return kDiskNotReady;
  bytes = static_cast<std::uint64_t>(free);
  return 0;
}

}  // namespace vtx::test
