#pragma once
// Saves gathered into one batch, so the disk is waited for once for all of them. While a
// batch is open on a thread, each atomic write of that thread writes its temporary and
// keeps it: not yet flushed, not yet renamed, so the file itself still holds what it held
// (a reader, another program, a process killed in between, all see the old bytes whole). A
// second write of the same file in the batch takes the place of the first. When the
// outermost batch ends, every temporary is flushed to the disk, then renamed over its
// file, then every folder a file was renamed in is synced, once each: no rename ever
// replaces a file before its new bytes are on the disk.
//
// A file whose flush or rename fails keeps its old bytes, and the failure is reported by
// the end of the batch. A write made meanwhile outside the batch (another thread, or this
// one after the batch was handed over) is newer: the batch's temporary of that file is
// then dropped, not renamed over it. A folder that cannot be synced is reported too, and
// its files are remembered: a later save of the same bytes writes them again instead of
// finding them unchanged.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorv::platform {

struct FileSyncFailure {
  std::filesystem::path Target;  // the file whose new bytes may not have reached the disk
  std::string Reason;
};

// The temporaries of an ended batch, to be flushed (on any thread) and then renamed into
// place. Finished by Sync, or else when it goes.
class HeldFileSyncs {
 public:
  struct Held {
    int Fd = -1;                        // the temporary, open (and locked) until it is renamed
    std::filesystem::path Temporary;    // its name
    std::uint64_t Token = 0;            // which write of the target it is
    bool Flushed = false;
    std::string Failure;                // why it could not be stored, when it could not
  };

  HeldFileSyncs() = default;
  explicit HeldFileSyncs(std::map<std::filesystem::path, Held> files) : files_(std::move(files)) {}
  HeldFileSyncs(HeldFileSyncs&& other) noexcept : files_(std::exchange(other.files_, {})) {}
  HeldFileSyncs& operator=(HeldFileSyncs&& other) noexcept;
  ~HeldFileSyncs();

  // Flushes every temporary to the disk; the slow part, which may run on another thread
  // while the one that saved goes on (it must not touch this object meanwhile).
  void FlushFiles();
  // Flushes what is not flushed yet, renames each flushed temporary over its file (unless
  // a newer write replaced the file since), then syncs each folder once. The files that
  // could not be stored.
  std::vector<FileSyncFailure> Sync();

 private:
  std::map<std::filesystem::path, Held> files_;
};

// Opens a batch on this thread; batches nest.
void BeginDeferredFileSyncs();
// Ends one batch. When it was the outermost, stores everything it held and returns the
// files that could not be stored (empty when all went well, and for inner ends).
std::vector<FileSyncFailure> EndDeferredFileSyncs();
// The same, but the temporaries are handed over to be stored later (nothing for inner ends).
HeldFileSyncs EndDeferredFileSyncsLater();
// Whether a batch is open on this thread.
bool FileSyncsDeferred();

// For the atomic writes. Keeps the unflushed temporary `temporary` (open at `fd`, which is
// duplicated) as the new content of `target` in this thread's batch; a temporary it held
// for `target` before is removed.
void HoldTemporary(int fd, const std::filesystem::path& temporary, const std::filesystem::path& target);
// The temporary this thread's open batch holds for `target`, or an empty path.
std::filesystem::path HeldTemporaryOf(const std::filesystem::path& target);
// Whether a batch (of any thread, open or handed over) holds a temporary for `target`.
bool RenamePending(const std::filesystem::path& target);
// A write outside any batch has just replaced `target`: a batch's older temporary of it
// must not be renamed over it.
void NoteFileReplaced(const std::filesystem::path& target);
// Whether the last sync of `target` failed and it has not been written since.
bool FileSyncFailedBefore(const std::filesystem::path& target);
// A write of `target` reached the disk.
void ForgetFileSyncFailure(const std::filesystem::path& target);

}  // namespace quorv::platform
