// The file service of the tests: the Linux one, passing through to the real
// (temporary) current directory, with faults on call. Like a fault-injecting
// test file system, it fails the Nth call of a chosen kind with a chosen
// errno, or makes the Nth write a short one after which the disk is full. It
// leaves the syncs out unless asked (the scenario tests save thousands of
// times), can stand in a chosen free space, reports every replace that put
// a file in place, and can kill its own process just before a chosen call,
// as a crash test wants.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/linux_files.h"

namespace vtx::test {

// A call of a kind failing with an errno.
struct CallFailure {
  FileCall Call;
  int Errno;
};

// One disk fault of a table: the nth call of a kind fails with an errno,
// or, with Errno 0, the nth write is a short one on a disk that fills up.
// Then, when set, fails the first call of its kind after that too, as the
// clean-up after a failure may fail on the same disk.
struct DiskFault {
  FileCall Call;
  int Nth;
  int Errno;
  std::optional<CallFailure> Then = std::nullopt;
};

// "write_ENOSPC", "close2_EIO", "write_short", "rename_EIO_then_unlink_EIO":
// a name for the case, as test names want it.
std::string DiskFaultName(const DiskFault& fault);
inline void PrintTo(const DiskFault& fault, std::ostream* os) { *os << DiskFaultName(fault); }

// Each of the steps (a kind and which call of it) failing with ENOSPC, EIO,
// EACCES and EROFS in turn, and each write step also cut short.
std::vector<DiskFault> EachStepWithEachErrno(const std::vector<std::pair<FileCall, int>>& steps);

// Each of the faults with its clean-up call then failing too.
std::vector<DiskFault> EachThenFailing(const std::vector<DiskFault>& faults, CallFailure then);

// The fault stands for a full disk (ENOSPC, or a short write after which
// the disk is full), a write-protected one (EACCES, EROFS) or a failing
// one (EIO).
bool IsDiskFull(const DiskFault& fault);
bool IsWriteProtected(const DiskFault& fault);

// The faults of a service that makes file calls: the nth call of a kind
// failing, or the nth write cut short on a disk that then is full. The
// file double and the printer-file double each keep one.
class FaultPlan {
 public:
  // From now on, the nth call (counting from 1) of that kind fails with err.
  void FailNth(FileCall call, int nth, int err);
  // From now on, the nth write moves half its bytes (rounded down), and
  // every later write fails with ENOSPC, as on a disk that just filled up.
  void ShortWriteNth(int nth);
  // FailNth or ShortWriteNth, as the fault says, and its follow-up.
  void Arm(const DiskFault& fault);
  // No fault any more; the disk has room again.
  void Clear();
  // The fault, and its follow-up if it has one, have struck.
  bool Struck() const { return struck_ && !then_; }
  int Calls(FileCall call) const { return calls_[static_cast<std::size_t>(call)]; }
  // Counts the call; the errno it is to fail with, or 0.
  int Before(FileCall call);
  // The bytes the write of size bytes that was just counted may move.
  std::size_t Allowance(std::size_t size);

 private:
  struct Fault {
    FileCall Call;
    int Nth;
    int Errno;  // 0: a short write
  };
  std::optional<Fault> fault_;
  std::optional<CallFailure> then_;  // until it strikes
  std::array<int, kFileCallCount> calls_{};
  bool struck_ = false;
  bool shortWritePending_ = false;
  bool diskFull_ = false;
};

class TestFiles : public LinuxFiles {
 public:
  void FailNth(FileCall call, int nth, int err) { faults_.FailNth(call, nth, err); }
  void ShortWriteNth(int nth) { faults_.ShortWriteNth(nth); }
  void Arm(const DiskFault& fault) { faults_.Arm(fault); }
  void ClearFaults() { faults_.Clear(); }
  // True once the armed fault (and its follow-up) has struck.
  bool FaultStruck() const { return faults_.Struck(); }
  // Calls of that kind since the last fault was armed (or since the start).
  int Calls(FileCall call) const { return faults_.Calls(call); }

  // Whether fsync calls are made; off by default, on for durability tests.
  void SetSyncs(bool on) { syncs_ = on; }
  // Free bytes the free-space query finds instead of the disk's own; a
  // negative number makes the query fail (as a drive that is not ready).
  void SetFreeSpace(std::function<std::int64_t()> bytes) { freeSpace_ = std::move(bytes); }
  // The process kills itself with SIGKILL just before its nth file call of
  // any kind from now on (counting from 1), as a crash at that point would
  // end it: what the calls before it did is on disk, nothing after it.
  void KillBeforeCall(long nth) { killAt_ = totalCalls_ + nth; }
  // File calls of any kind made so far (never reset).
  long TotalCalls() const { return totalCalls_; }
  // Heard after each replace that put the whole file in place.
  void OnReplaced(std::function<void(const std::string& name, std::size_t bytes)> report) {
    onReplaced_ = std::move(report);
  }

  ReplaceResult ReplaceWhole(const std::string& name, const std::string& bytes) override;
  ErrorNumber FreeSpace(const std::string& dir, std::uint64_t& bytes) override;

 protected:
  int BeforeCall(FileCall call) override;
  std::size_t WriteAllowance(std::size_t size) override;
  bool Syncs() const override { return syncs_; }

 private:
  FaultPlan faults_;
  bool syncs_ = false;
  long totalCalls_ = 0;
  long killAt_ = 0;  // 0: no kill
  std::function<std::int64_t()> freeSpace_;
  std::function<void(const std::string&, std::size_t)> onReplaced_;
};

}  // namespace vtx::test
