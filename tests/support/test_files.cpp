// The fault-injecting file service of the tests.
#include "tests/support/test_files.h"

#include <signal.h>

#include <cerrno>

#include "platform/error_numbers.h"

namespace vtx::test {

namespace {

// Spaces become underscores because GoogleTest names take only letters, digits and underscores.
std::string CallName(FileCall call) {
  std::string name;
  for (char c : std::string(FileCallName(call))) name += c == ' ' ? '_' : c;
  return name;
}

std::string ErrnoName(int err) {
  switch (err) {
    case ENOSPC: return "ENOSPC";
    case EIO: return "EIO";
    case EACCES: return "EACCES";
    case EROFS: return "EROFS";
    case EPERM: return "EPERM";
    case 0: return "short";
    default: return "errno" + std::to_string(err);
  }
}

}  // namespace

std::string DiskFaultName(const DiskFault& fault) {
  std::string name = CallName(fault.Call);
  // The number is left out for a first call, the usual case.
  if (fault.Nth != 1) name += std::to_string(fault.Nth);
  name += "_" + ErrnoName(fault.Errno);
  if (fault.Then) name += "_then_" + CallName(fault.Then->Call) + "_" + ErrnoName(fault.Then->Errno);
  return name;
}

std::vector<DiskFault> EachStepWithEachErrno(const std::vector<std::pair<FileCall, int>>& steps) {
  std::vector<DiskFault> faults;
  for (const auto& [call, nth] : steps) {
    for (int err : {ENOSPC, EIO, EACCES, EROFS}) faults.push_back({call, nth, err});
    // Errno 0 marks the short write, so a write step yields five faults and a step of another kind
    // four.
    if (call == FileCall::Write) faults.push_back({call, nth, 0});
  }
  return faults;
}

std::vector<DiskFault> EachThenFailing(const std::vector<DiskFault>& faults, CallFailure then) {
  std::vector<DiskFault> result = faults;
  for (DiskFault& fault : result) fault.Then = then;
  return result;
}

bool IsDiskFull(const DiskFault& fault) { return fault.Errno == ENOSPC || fault.Errno == 0; }
bool IsWriteProtected(const DiskFault& fault) { return fault.Errno == EACCES || fault.Errno == EROFS; }

void FaultPlan::Arm(const DiskFault& fault) {
  if (fault.Errno == 0) ShortWriteNth(fault.Nth);
  else FailNth(fault.Call, fault.Nth, fault.Errno);
  // Set last, because FailNth and ShortWriteNth both begin with Clear, which would drop the
  // follow-up.
  then_ = fault.Then;
}

void FaultPlan::FailNth(FileCall call, int nth, int err) {
  Clear();
  fault_ = Fault{call, nth, err};
}

void FaultPlan::ShortWriteNth(int nth) {
  Clear();
  fault_ = Fault{FileCall::Write, nth, 0};
}

// The counters restart as well, so nth counts from the moment of arming and not from the start of
// the test.
void FaultPlan::Clear() {
  fault_.reset();
  then_.reset();
  calls_.fill(0);
  struck_ = shortWritePending_ = diskFull_ = false;
}

int FaultPlan::Before(FileCall call) {
  int n = ++calls_[static_cast<std::size_t>(call)];
  // The follow-up is tested before the main fault sets struck_, so one call cannot be both. It
  // also comes before the full-disk answer, and is dropped once used.
  if (struck_ && then_ && then_->Call == call) {
    const int err = then_->Errno;
    then_.reset();
    return err;
  }
  if (call == FileCall::Write && diskFull_) return ENOSPC;
  // An exact match strikes only once: with Nth 2 the first call passes, the second fails and the
  // third passes again.
  if (!fault_ || fault_->Call != call || fault_->Nth != n) return 0;
  struck_ = true;
  if (fault_->Errno != 0) return fault_->Errno;
  // The write itself is let through with 0; the call to Allowance that follows cuts it short.
  shortWritePending_ = true;
  return 0;
}

// For a pending short write of 4097 bytes it allows 2048 and marks the disk full, so Before
// answers the next write with ENOSPC. Other writes keep their full size.
std::size_t FaultPlan::Allowance(std::size_t size) {
  if (!shortWritePending_) return size;
  shortWritePending_ = false;
  diskFull_ = true;
  return size / 2;
}

int TestFiles::BeforeCall(FileCall call) {
  // The count is raised first, so it is at least 1 here and a killAt_ of 0 never matches. After 10
  // calls, KillBeforeCall(3) sets 13, and the 13th call is not made.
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
  // The base class is bypassed when a free space is set, so the call is counted here and armed
  // faults and the kill still apply to it.
  if (int err = BeforeCall(FileCall::FreeSpace)) return ErrorNumberFromErrno(err);
  std::int64_t free = freeSpace_();
  if (free < 0) return kDiskNotReady;
  bytes = static_cast<std::uint64_t>(free);
  return kNoError;
}

}  // namespace vtx::test
