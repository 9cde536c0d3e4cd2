#pragma once
// Whole-file writes that never leave a torn file: the bytes go to a temporary file in the
// same folder, are flushed, and the temporary is renamed over the target; the folder is
// synced so the rename itself survives a crash. A reader sees the old or the new content.
//
// A temporary is locked while its write runs, so the clean-up at the next start (which
// removes what an interrupted write left) never takes one another program is writing.
//
// A symbolic link in place of the target (or a chain of them) is followed: the file it
// names is replaced the same way, by a temporary in that file's own folder, and the link
// stays as it was. A link naming a file that does not exist yet makes that file. A link to
// anything but a regular file (a folder, a pipe, a device) is refused, as a read refuses
// it, with "<target> is not a regular file (it links to <what>)"; a loop of links fails
// with the system's reason.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorv::platform {

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

// A save of stored data: the same atomic replace, but when the file already holds exactly
// `bytes` nothing is written (no temporary, no rename, no fsync) and the result is true.
// The file itself is compared, not a remembered copy, so a file that another program
// replaced meanwhile is judged by what it holds now; through a link, the file it names.
// A file that cannot be read or one of another size is written as before.
bool WriteFileIfChanged(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                        std::string* error = nullptr);

// Whether `path` is a regular file (not a link) holding exactly `bytes`.
bool FileHoldsBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// What this process's atomic writes cost the disk, counted since the start, so tests and
// benchmarks can see how many writes an operation makes.
struct FileWriteCounters {
  std::uint64_t Writes = 0;     // temporaries written
  std::uint64_t Renames = 0;    // temporaries renamed over their targets
  std::uint64_t Fsyncs = 0;     // fsync calls, of files and of folders
  std::uint64_t Unchanged = 0;  // saves that found the bytes already stored and wrote nothing
  std::uint64_t Nanoseconds = 0;  // wall time spent in these writes and comparisons
  std::uint64_t Bytes = 0;      // bytes written into temporaries
};
FileWriteCounters GetFileWriteCounters();
// The counters after minus before: what happened in between.
FileWriteCounters operator-(const FileWriteCounters& after, const FileWriteCounters& before);
// fsync of `fd`, counted among the fsyncs above (for syncs made after the write).
int SyncFileCounted(int fd);
// For batched writes: renames the flushed temporary over `target` as a write's own rename
// is (counted, after the test seam below). 0, ECANCELED when the seam abandoned it (the
// temporary is left, as a crash would leave it), or the system's errno.
int RenameTemporaryCounted(const std::filesystem::path& temporary, const std::filesystem::path& target);

// Reads never take more than this unless the caller allows it: a stored file is never
// read into memory without bound.
inline constexpr std::uintmax_t kDefaultMaxReadBytes = 64u << 20;

// Reads a whole regular file; nullopt with the reason when it cannot be read or is larger
// than `maxBytes` (then no more than `maxBytes` + 1 bytes are ever read). Never waits: a
// pipe, a device, a folder, or a link to one of them, is refused unopened as "not a regular
// file"; a link to a regular file is read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::string* error = nullptr,
                                                       std::uintmax_t maxBytes = kDefaultMaxReadBytes);

// Reads at most `maxBytes` from the start of a regular file, whatever its length: the
// bytes after them are never read. Does not wait on a pipe or device in the file's place:
// anything but a regular file is refused with the reason, as is a file that cannot be read.
std::optional<std::vector<std::uint8_t>> ReadFilePrefix(const std::filesystem::path& path, std::size_t maxBytes,
                                                        std::string* error = nullptr);

// Prefix of the temporary files, so folder listings can skip them.
inline constexpr const char* kAtomicTempPrefix = ".quorv-tmp-";

// Removes the temporaries of writes that did not finish (ours only, by their prefix) from
// `folder`; a temporary whose write is still running is left alone. Returns how many went.
int RemoveLeftoverTemporaries(const std::filesystem::path& folder);

// Keeps the bytes of a damaged `file` beside it, byte for byte, under a new name that says
// so and never replaces anything: "<name>.damaged-<date>-<time>" with "-2", "-3"... when
// taken. The file itself stays where it is. Of a link to a regular file, the bytes of the
// file it names are kept. The new path, or nullopt with the reason.
// Where no second name can be made for those bytes (the file is on another disk), they are
// copied, but no more than `maxBytes` from its start: the cap the checked read of that file
// uses, so what the program could read of it is kept and a link to a huge file costs no
// more than that.
// A file already kept aside (a "<name>.damaged-*" beside it is the same file, or holds the
// same bytes, up to `maxBytes`) is not kept again: the path of that copy is returned.
std::optional<std::filesystem::path> KeepDamagedFileAside(const std::filesystem::path& file,
                                                          std::string* error = nullptr,
                                                          std::uintmax_t maxBytes = kDefaultMaxReadBytes);

// Test seam: called after the temporary is written and flushed, before the rename.
// Returning false abandons the write there, as a crash at that moment would.
void SetBeforeRenameHookForTesting(std::function<bool()> hook);

// Test seam: called with the target of every write before anything is written; a non-zero
// result is taken as the errno of a failed write (ENOSPC, EACCES...), as the system would
// report it. An empty function removes the seam.
void SetWriteFaultForTesting(std::function<int(const std::filesystem::path& target)> fault);

}  // namespace quorv::platform
