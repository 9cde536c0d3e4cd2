#pragma once
// Syncs put off to the end of a burst of saves. While a deferral is open on a thread, the
// atomic writes of that thread still write their temporary and rename it over the target
// at once, so anyone who reads the file (another program, the next start, a process killed
// in between) sees the old or the new bytes whole; only the flush to the disk waits. When
// the outermost deferral ends, every file written is synced once, with the bytes it holds
// last, and then every folder a file was renamed in, once.
//
// A sync that fails is reported by the end of the deferral, and the file is remembered: a
// later save of the same bytes writes it again instead of finding it unchanged.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorv::platform {

struct FileSyncFailure {
  std::filesystem::path Target;  // the file whose bytes may not have reached the disk
  std::string Reason;
};

// The syncs a deferral held, to be made on any thread (while the one that saved goes on
// with other work). Made by Sync, or else when it goes.
class HeldFileSyncs {
 public:
  struct Held {
    int Fd = -1;          // -1: synced at once (no descriptor could be kept)
    std::string Failure;  // why that sync failed, when it did
  };

  HeldFileSyncs() = default;
  explicit HeldFileSyncs(std::map<std::filesystem::path, Held> files) : files_(std::move(files)) {}
  HeldFileSyncs(HeldFileSyncs&& other) noexcept : files_(std::exchange(other.files_, {})) {}
  HeldFileSyncs& operator=(HeldFileSyncs&& other) noexcept;
  ~HeldFileSyncs();

  // Syncs every file once, then every folder once; the files that could not be synced.
  std::vector<FileSyncFailure> Sync();

 private:
  std::map<std::filesystem::path, Held> files_;
};

// Opens a deferral on this thread; deferrals nest.
void BeginDeferredFileSyncs();
// Ends one deferral. When it was the outermost, makes the syncs held so far and returns
// the files that could not be synced (empty when all went well, and for inner ends).
std::vector<FileSyncFailure> EndDeferredFileSyncs();
// The same, but the syncs are handed over to be made later (nothing for inner ends).
HeldFileSyncs EndDeferredFileSyncsLater();
// Whether a deferral is open on this thread.
bool FileSyncsDeferred();

// For the atomic writes: hands over the sync of `target`, just renamed from the file open
// at `fd` (the descriptor is duplicated), and of its folder.
void DeferFileSync(int fd, const std::filesystem::path& target);
// Whether the last sync of `target` failed and it has not been written since.
bool FileSyncFailedBefore(const std::filesystem::path& target);
// A write of `target` reached the disk.
void ForgetFileSyncFailure(const std::filesystem::path& target);

}  // namespace quorv::platform
