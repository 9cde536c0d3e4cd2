#pragma once
// Files the programs read besides their stored records and can do without: the desktop's
// folder list, the skin's style sheet and pictures. Each is read through the same checked
// read as the store (a regular file only, opened without waiting, never more than a cap
// fitting its kind), so a pipe, a device, a folder or a huge file in its place can neither
// stall nor flood a start. One that is there but cannot be read is treated as missing, and
// noted once per process: told to the user when the program looks different for it (the
// style sheet, the icon) or uses another folder (the folder list), only logged when nobody
// would miss it (a skin picture: its control keeps the picture it has).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorv::platform {

// The largest file of each kind that is read. The real ones are far smaller (a folder list
// of a few hundred bytes, a style sheet of a few KiB, pictures of tens of KiB): anything
// beyond is not what its name says.
inline constexpr std::uintmax_t kFolderListMaxBytes = 8u << 10;
inline constexpr std::uintmax_t kStyleSheetMaxBytes = 256u << 10;
inline constexpr std::uintmax_t kPictureMaxBytes = 4u << 20;

// The whole file at `path` when it is a regular file (or a link to one) of at most
// `maxBytes`. Nullopt when there is nothing at `path`, and also, noted with the reason and
// `fallback` (what the program does instead), when something is there that cannot be read.
// Safe on any thread.
std::optional<std::vector<std::uint8_t>> ReadOptionalFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                          std::string_view fallback);

// ReadOptionalFile for a file whose absence nobody notices: one that is there but cannot be
// read is only logged, once per path, never noted for the program to tell.
std::optional<std::vector<std::uint8_t>> ReadSkippableFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                           std::string_view fallback);

// Logs `path` as found but unreadable for `reason`, once per path; the program does
// `fallback` instead and tells nobody.
void LogUnreadableFile(const std::filesystem::path& path, const std::string& reason, std::string_view fallback);

// Notes `path` as found but unreadable for `reason`; the program does `fallback` instead.
// A path noted before in this process is not noted again.
void NoteUnreadableFile(const std::filesystem::path& path, const std::string& reason, std::string_view fallback);

// The notes not taken yet, one line each ("name (path): reason; fallback"), oldest first.
std::vector<std::string> TakeUnreadableFiles();

// Called, from the thread that noted it, after each new note; empty to remove. The call is
// made under a lock that setting the listener also takes, so a listener removed is never
// called afterwards: it must only hand the news on (post it), never take the notes itself.
void SetUnreadableFileListener(std::function<void()> listener);

// Test seam: forgets every note, told, untold or logged, so a path may be noted again.
void ForgetUnreadableFilesForTesting();

}  // namespace quorv::platform
