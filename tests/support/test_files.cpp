// The fault-injecting file service of the tests.
#include "tests/support/test_files.h"

#include <signal.h>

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
    case EROFS: return name + "_EROFS";
    case 0: return name + "_short";
    default: return name + "_errno" + std::to_string(fault.Errno);
  }
}

std::vector<DiskFault> EachStepWithEachErrno(const std::vector<std::pair<FileCall, int>>& steps) {
  std::vector<DiskFault> faults;
  for (const auto& [call, nth] : steps) {
    for (int err : {ENOSPC, EIO, EACCES, EROFS}) faults.push_back({call, nth, err});
    if (call == FileCall::Write) faults.push_back({call, nth, 0});
  }
  return faults;
}

bool IsDiskFull(const DiskFault& fault) { return fault.Errno == ENOSPC || fault.Errno == 0; }
bool IsWriteProtected(const DiskFault& fault) { return fault.Errno == EACCES || fault.Errno == EROFS; }

void FaultPlan::Arm(const DiskFault& fault) {
  if (fault.Errno == 0)
    ShortWriteNth(fault.Nth);
  else
    FailNth(fault.Call, fault.Nth, fault.Errno);
}

void FaultPlan::FailNth(FileCall call, int nth, int err) {
  Clear();
  fault_ = Fault{call, nth, err};
}

void FaultPlan::ShortWriteNth(int nth) {
  Clear();
  fault_ = Fault{FileCall::Write, nth, 0};
}

void FaultPlan::Clear() {
  fault_.reset();
  calls_.fill(0);
  struck_ = shortWritePending_ = diskFull_ = false;
}

int FaultPlan::Before(FileCall call) {
  int n = ++calls_[static_cast<std::size_t>(call)];
  if (call == FileCall::Write && diskFull_) return ENOSPC;
  if (!fault_ || fault_->Call != call || fault_->Nth != n) return 0;
  struck_ = true;
  if (fault_->Errno != 0) return fault_->Errno;
  shortWritePending_ = true;
  return 0;
}

std::size_t FaultPlan::Allowance(std::size_t size) {
  if (!shortWritePending_) return size;
  shortWritePending_ = false;
  diskFull_ = true;
  return size / 2;
}

int TestFiles::BeforeCall(FileCall call) {
  if (++totalCalls_ == killAt_) ::raise(SIGKILL);
  return faults_.Before(call);
}

std::size_t TestFiles::WriteAllowance(std::size_t size) { return faults_.Allowance(size); }

ReplaceResult TestFiles::ReplaceWhole(const std::string& name, const std::string& bytes) {
  ReplaceResult result = LinuxFiles::ReplaceWhole(name, bytes);
  if (!result.Error && onReplaced_) onReplaced_(name, bytes.size());
  return result;
}

ErrorNumber TestFiles::FreeSpace(const std::string& dir, std::uint64_t& bytes) {
  if (!freeSpace_) return LinuxFiles::FreeSpace(dir, bytes);
  bytes = 0;
  if (int err = BeforeCall(FileCall::FreeSpace)) return ErrorNumberFromErrno(err);
  std::int64_t free = freeSpace_();
  if (free < 0) return kDiskNotReady;
  bytes = static_cast<std::uint64_t>(free);
  return kNoError;
}

}  // namespace vtx::test
