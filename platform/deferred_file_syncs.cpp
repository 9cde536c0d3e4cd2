#include "platform/deferred_file_syncs.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace quorv::platform {
namespace {

namespace fs = std::filesystem;

// The batch of one thread: its depth and, per target, the temporary last written for it.
struct Deferral {
  int Depth = 0;
  std::map<fs::path, HeldFileSyncs::Held> Files;
};

Deferral& ThisThread() {
  thread_local Deferral deferral;
  return deferral;
}

// For every thread: which write of each target a batch still has to rename, and the files
// whose sync failed.
struct Shared {
  std::mutex Lock;
  std::map<fs::path, std::uint64_t> Pending;  // target -> token of the newest held write
  std::uint64_t LastToken = 0;
  std::set<fs::path> FailedSyncs;
};

Shared& Common() {
  static Shared shared;
  return shared;
}

std::string Reason(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// Drops a held temporary that will not be renamed: its name and its descriptor go.
void Discard(HeldFileSyncs::Held& held) {
  if (held.Fd < 0) return;
  ::unlink(held.Temporary.c_str());
  ::close(held.Fd);
  held.Fd = -1;
}

// Whether `token` is still the newest write of `target` a batch holds; it is then taken.
bool TakePending(const fs::path& target, std::uint64_t token) {
  const std::lock_guard lock(Common().Lock);
  const auto found = Common().Pending.find(target);
  if (found == Common().Pending.end() || found->second != token) return false;
  Common().Pending.erase(found);
  return true;
}

void ForgetPending(const fs::path& target, std::uint64_t token) {
  const std::lock_guard lock(Common().Lock);
  const auto found = Common().Pending.find(target);
  if (found != Common().Pending.end() && found->second == token) Common().Pending.erase(found);
}

}  // namespace

void BeginDeferredFileSyncs() { ++ThisThread().Depth; }

bool FileSyncsDeferred() { return ThisThread().Depth > 0; }

void HoldTemporary(int fd, const fs::path& temporary, const fs::path& target) {
  HeldFileSyncs::Held& held = ThisThread().Files[target];
  Discard(held);  // an older step of this batch: nobody will ever read it
  held = {};
  held.Temporary = temporary;
  // The duplicate shares the temporary's lock, so the clean-up at another program's start
  // leaves it alone until it is renamed.
  held.Fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (held.Fd < 0) {
    held.Failure = Reason("cannot keep the new bytes", errno);
    ::unlink(temporary.c_str());
  }
  const std::lock_guard lock(Common().Lock);
  held.Token = ++Common().LastToken;
  Common().Pending[target] = held.Token;
}

fs::path HeldTemporaryOf(const fs::path& target) {
  const auto& files = ThisThread().Files;
  const auto found = files.find(target);
  return found == files.end() || found->second.Fd < 0 ? fs::path() : found->second.Temporary;
}

bool RenamePending(const fs::path& target) {
  const std::lock_guard lock(Common().Lock);
  return Common().Pending.count(target) > 0;
}

void NoteFileReplaced(const fs::path& target) {
  const std::lock_guard lock(Common().Lock);
  Common().Pending.erase(target);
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

void HeldFileSyncs::FlushFiles() {
  for (auto& [target, held] : files_) {
    if (held.Fd < 0 || held.Flushed) continue;
    if (SyncFileCounted(held.Fd) == 0) held.Flushed = true;
    else held.Failure = Reason("cannot sync the file", errno);
  }
}

std::vector<FileSyncFailure> HeldFileSyncs::Sync() {
  FlushFiles();
  std::map<fs::path, Held> files = std::exchange(files_, {});
  std::map<fs::path, std::vector<fs::path>> folders;
  for (auto it = files.begin(); it != files.end();) {
    const fs::path& target = it->first;
    Held& held = it->second;
    if (held.Fd < 0 || !held.Flushed) {
      // Never renamed unflushed: the file keeps its old bytes, whole.
      Discard(held);
      ForgetPending(target, held.Token);
      ++it;
      continue;
    }
    if (!TakePending(target, held.Token)) {
      Discard(held);  // written again since, outside the batch: that write is newer
      it = files.erase(it);
      continue;
    }
    if (const int err = RenameTemporaryCounted(held.Temporary, target); err != 0) {
      held.Failure = Reason("cannot replace the file", err);
      if (err != ECANCELED) ::unlink(held.Temporary.c_str());
    } else {
      folders[target.parent_path()].push_back(target);
    }
    ::close(held.Fd);
    held.Fd = -1;
    ++it;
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
  const std::lock_guard lock(Common().Lock);
  for (const auto& [target, held] : files) {
    if (held.Failure.empty()) {
      Common().FailedSyncs.erase(target);
    } else {
      Common().FailedSyncs.insert(target);
      failures.push_back({target, held.Failure});
    }
  }
  return failures;
}

bool FileSyncFailedBefore(const fs::path& target) {
  const std::lock_guard lock(Common().Lock);
  return Common().FailedSyncs.count(target) > 0;
}

void ForgetFileSyncFailure(const fs::path& target) {
  const std::lock_guard lock(Common().Lock);
  Common().FailedSyncs.erase(target);
}

}  // namespace quorv::platform
