/*
 * Takes a per-user exclusive lock on a file in the runtime folder and records the outcome in
 * state_, with a message in error_ when the outcome is Unavailable. The name is checked, the
 * folder is found, and the file is opened and checked to be a regular file of the effective user
 * before a non-blocking flock is tried. Every path except Acquired closes the descriptor, so only
 * an acquired lock keeps fd_ open.
 */
#include "platform/single_instance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"

namespace quorv::platform {
namespace {

bool IsPlainName(const std::string& name) {
  // A leading dot is refused and '/' is not an allowed character, so the name stays one visible
  // entry inside the runtime folder.
  if (name.empty() || name.size() > 64 || name.front() == '.') return false;
  for (char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(const std::string& name) {
  if (!IsPlainName(name)) {
    error_ = "not a lock name: " + name;
    return;
  }
  const auto folder = RuntimeFolder(&error_);
  if (!folder) return;
  const std::filesystem::path path = *folder / (name + ".lock");
  // A lock, never read: opened without following a link or waiting, and checked below.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd_ < 0) {
    error_ = "cannot open " + path.string() + ": " + std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    error_ = path.string() + " is not a lock file of this user's own";
    ::close(fd_);
    fd_ = -1;
    return;
  }
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    state_ = Acquired;
    return;
  }
  // EWOULDBLOCK means another descriptor already holds the lock; any other errno leaves state_ at
  // Unavailable with a message.
  if (errno == EWOULDBLOCK) {
    state_ = HeldByAnother;
  } else {
    error_ = "cannot lock " + path.string() + ": " + std::strerror(errno);
  }
  ::close(fd_);
  fd_ = -1;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace quorv::platform
