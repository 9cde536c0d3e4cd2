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

// Reads a whole regular file; nullopt with the reason when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::string* error = nullptr);

// Prefix of the temporary files, so folder listings can skip them.
inline constexpr const char* kAtomicTempPrefix = ".quorv-tmp-";

// Test seam: called after the temporary is written and flushed, before the rename.
// Returning false abandons the write there, as a crash at that moment would.
void SetBeforeRenameHookForTesting(std::function<bool()> hook);

}  // namespace quorv::platform
