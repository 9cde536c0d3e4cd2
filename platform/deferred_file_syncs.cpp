#include "platform/deferred_file_syncs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace quorv::platform {
namespace {

namespace fs = std::filesystem;

// The deferral of one thread: its depth and, per target, the file last renamed there (an
// older one is closed unsynced: nobody can read its bytes by that name any more).
struct Deferral {
  int Depth = 0;
  std::map<fs::path, HeldFileSyncs::Held> Files;
};

Deferral& ThisThread() {
  thread_local Deferral deferral;
  return deferral;
}

// Files whose sync failed, for every thread.
struct FailedSyncs {
  std::mutex Lock;
  std::set<fs::path> Targets;
};

FailedSyncs& Failed() {
  static FailedSyncs failed;
  return failed;
}

std::string Reason(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

void BeginDeferredFileSyncs() { ++ThisThread().Depth; }

bool FileSyncsDeferred() { return ThisThread().Depth > 0; }

void DeferFileSync(int fd, const fs::path& target) {
  HeldFileSyncs::Held& held = ThisThread().Files[target];
  if (held.Fd >= 0) ::close(held.Fd);
  held = {};
  held.Fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (held.Fd >= 0) {
    ::flock(held.Fd, LOCK_UN);  // the temporary's lock: it is not a temporary any more
  } else if (SyncFileCounted(fd) != 0) {
    held.Failure = Reason("cannot sync the file", errno);  // no descriptor to keep: synced now
  }
}

HeldFileSyncs EndDeferredFileSyncsLater() {
  Deferral& deferral = ThisThread();
  if (deferral.Depth == 0 || --deferral.Depth > 0) return {};
  return HeldFileSyncs(std::exchange(deferral.Files, {}));
}

std::vector<FileSyncFailure> EndDeferredFileSyncs() { return EndDeferredFileSyncsLater().Sync(); }

HeldFileSyncs& HeldFileSyncs::operator=(HeldFileSyncs&& other) noexcept {
  if (this != &other) {
    Sync();
    files_ = std::exchange(other.files_, {});
  }
  return *this;
}

HeldFileSyncs::~HeldFileSyncs() { Sync(); }

std::vector<FileSyncFailure> HeldFileSyncs::Sync() {
  std::map<fs::path, Held> files = std::exchange(files_, {});
  std::map<fs::path, std::vector<fs::path>> folders;
  for (auto& [target, held] : files) {
    folders[target.parent_path()].push_back(target);
    if (held.Fd < 0) continue;
    if (SyncFileCounted(held.Fd) != 0) held.Failure = Reason("cannot sync the file", errno);
    ::close(held.Fd);
  }
  // The renames reach the disk with their folders, each synced once for all its files.
  for (const auto& [folder, targets] : folders) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = fd < 0 ? errno : SyncFileCounted(fd) == 0 ? 0 : errno;
    if (fd >= 0) ::close(fd);
    if (err == 0) continue;
    for (const fs::path& target : targets) {
      if (files[target].Failure.empty()) files[target].Failure = Reason("cannot sync its folder", err);
    }
  }
  std::vector<FileSyncFailure> failures;
  const std::lock_guard lock(Failed().Lock);
  for (const auto& [target, held] : files) {
    if (held.Failure.empty()) {
      Failed().Targets.erase(target);
    } else {
      Failed().Targets.insert(target);
      failures.push_back({target, held.Failure});
    }
  }
  return failures;
}

bool FileSyncFailedBefore(const fs::path& target) {
  const std::lock_guard lock(Failed().Lock);
  return Failed().Targets.count(target) > 0;
}

void ForgetFileSyncFailure(const fs::path& target) {
  const std::lock_guard lock(Failed().Lock);
  Failed().Targets.erase(target);
}

}  // namespace quorv::platform
