#include "platform/optional_files.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/atomic_file.h"

namespace quorv::platform {
namespace {

struct Notes {
  std::mutex lock;
  std::vector<std::string> noted;  // every path noted in this process
  std::vector<std::string> logged;  // every path only logged in this process
  std::vector<std::string> untold;
  std::function<void()> listener;
};

Notes& UnreadableNotes() {
  static Notes notes;
  return notes;
}

// Whether `path` was seen before, remembering it in `seen` when not.
bool SeenBefore(std::vector<std::string>& seen, const std::filesystem::path& path) {
  if (std::find(seen.begin(), seen.end(), path.string()) != seen.end()) return true;
  seen.push_back(path.string());
  return false;
}

// "name (path): reason; fallback", written to the log too.
std::string LoggedLine(const std::filesystem::path& path, const std::string& reason, std::string_view fallback) {
  std::string line = path.filename().string() + " (" + path.string() + "): " + reason;
  if (!fallback.empty()) line += "; " + std::string(fallback);
  std::fprintf(stderr, "QUORV: %s\n", line.c_str());
  return line;
}

// The file; nullopt with `error` empty when nothing is there, with the reason when something
// is there that cannot be read.
std::optional<std::vector<std::uint8_t>> ReadIfThere(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                     std::string* error) {
  auto bytes = ReadWholeFile(path, error, maxBytes);
  if (bytes) return bytes;
  // A link that leads nowhere is something put there, not a missing file.
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found)
    error->clear();
  else if (error->empty())
    *error = path.string() + " cannot be read";
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadOptionalFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                          std::string_view fallback) {
  std::string error;
  auto bytes = ReadIfThere(path, maxBytes, &error);
  if (!bytes && !error.empty()) NoteUnreadableFile(path, error, fallback);
  return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadSkippableFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                           std::string_view fallback) {
  std::string error;
  auto bytes = ReadIfThere(path, maxBytes, &error);
  if (!bytes && !error.empty()) LogUnreadableFile(path, error, fallback);
  return bytes;
}

void LogUnreadableFile(const std::filesystem::path& path, const std::string& reason, std::string_view fallback) {
  Notes& notes = UnreadableNotes();
  const std::lock_guard hold(notes.lock);
  if (!SeenBefore(notes.logged, path)) LoggedLine(path, reason, fallback);
}

void NoteUnreadableFile(const std::filesystem::path& path, const std::string& reason, std::string_view fallback) {
  Notes& notes = UnreadableNotes();
  const std::lock_guard hold(notes.lock);
  if (SeenBefore(notes.noted, path)) return;
  notes.untold.push_back(LoggedLine(path, reason, fallback));
  if (notes.listener) notes.listener();
}

std::vector<std::string> TakeUnreadableFiles() {
  Notes& notes = UnreadableNotes();
  const std::lock_guard hold(notes.lock);
  return std::exchange(notes.untold, {});
}

void SetUnreadableFileListener(std::function<void()> listener) {
  Notes& notes = UnreadableNotes();
  const std::lock_guard hold(notes.lock);
  notes.listener = std::move(listener);
}

void ForgetUnreadableFilesForTesting() {
  Notes& notes = UnreadableNotes();
  const std::lock_guard hold(notes.lock);
  notes.noted.clear();
  notes.logged.clear();
  notes.untold.clear();
}

}  // namespace quorv::platform
