#pragma once
// Whole-file writes that never leave a torn file: the bytes go to a temporary file in the
// same folder, are flushed, and the temporary is renamed over the target; the folder is
// synced so the rename itself survives a crash. A reader sees the old or the new content.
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
// replaced meanwhile is judged by what it holds now. A symbolic link, a file that cannot
// be read or one of another size is written as before.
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
};
FileWriteCounters GetFileWriteCounters();
// The counters after minus before: what happened in between.
FileWriteCounters operator-(const FileWriteCounters& after, const FileWriteCounters& before);

// Reads a whole regular file; nullopt with the reason when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::string* error = nullptr);

// Prefix of the temporary files, so folder listings can skip them.
inline constexpr const char* kAtomicTempPrefix = ".quorv-tmp-";

// Test seam: called after the temporary is written and flushed, before the rename.
// Returning false abandons the write there, as a crash at that moment would.
void SetBeforeRenameHookForTesting(std::function<bool()> hook);

}  // namespace quorv::platform
