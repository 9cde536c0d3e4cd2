#pragma once
// One running copy of each program per user. The lock is an exclusive flock on a file
// named after the program's main window class in the runtime folder, taken atomically and
// held for the life of the process. The kernel drops it when the process ends, however
// it ends, so a crash never blocks the next start; the descriptor is not inherited by
// programs started from this one.
//
//   platform::SingleInstanceLock lock("TQUORVMONMAIN");
//   if (lock.State() == platform::SingleInstanceLock::HeldByAnother) return 0;  // quietly
#include <string>

namespace quorv::platform {

class SingleInstanceLock {
 public:
  enum LockState {
    Acquired,       // this process is the one instance
    HeldByAnother,  // another process of this user holds it
    Unavailable,    // the lock file could not be opened; see Error()
  };

  explicit SingleInstanceLock(const std::string& name);
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  LockState State() const { return state_; }
  bool IsAcquired() const { return state_ == Acquired; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  LockState state_ = Unavailable;
  std::string error_;
};

}  // namespace quorv::platform
