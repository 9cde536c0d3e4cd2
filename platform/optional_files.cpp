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
  std::vector<std::string> untold;
  std::function<void()> listener;
};

Notes& UnreadableNotes() {
  static Notes notes;
  return notes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadOptionalFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                          std::string_view fallback) {
  std::string error;
  auto bytes = ReadWholeFile(path, &error, maxBytes);
  if (bytes) return bytes;
  // A link that leads nowhere is something put there, not a missing file: it is told.
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) return std::nullopt;
  NoteUnreadableFile(path, error, fallback);
  return std::nullopt;
}

void NoteUnreadableFile(const std::filesystem::path& path, const std::string& reason, std::string_view fallback) {
  Notes& notes = UnreadableNotes();
  const std::lock_guard hold(notes.lock);
  if (std::find(notes.noted.begin(), notes.noted.end(), path.string()) != notes.noted.end()) return;
  notes.noted.push_back(path.string());
  std::string line = path.filename().string() + " (" + path.string() + "): " + reason;
  if (!fallback.empty()) line += "; " + std::string(fallback);
  std::fprintf(stderr, "QUORV: %s\n", line.c_str());
  notes.untold.push_back(std::move(line));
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
  notes.untold.clear();
}

}  // namespace quorv::platform
