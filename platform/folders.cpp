/*
 * Works out the folders the programs use: the executable's folder, the config home and the
 * documents folder, each read from an environment variable with a fallback under the home folder.
 * The program folder can be replaced through one static path that ProgramFolder checks first. The
 * documents folder comes from XDG_DOCUMENTS_DIR, else the desktop's user-dirs.dirs file read
 * through DocumentsFolderInUserDirs, else ~/Documents, and is created before it is returned.
 */
#include "platform/folders.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/optional_files.h"

namespace quorv::platform {
namespace {

// One path shared by ProgramFolder and SetProgramFolderForTesting; empty means no override is set.
std::filesystem::path& ProgramFolderOverride() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  // A missing or empty HOME falls back to /tmp, so every folder built on it still has an absolute
  // base.
  return home && *home ? std::filesystem::path(home) : std::filesystem::path("/tmp");
}

// The desktop's folder list is read at every start of both programs, before any window:
// it goes through the checked, capped read, and one that cannot be read counts as missing.
std::optional<std::filesystem::path> DocumentsFromUserDirs() {
  const auto bytes = ReadOptionalFile(ConfigHome() / "user-dirs.dirs", kFolderListMaxBytes,
                                      "the documents folder is " + (HomeFolder() / "Documents").string());
  if (!bytes) return std::nullopt;
  return DocumentsFolderInUserDirs(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                   HomeFolder());
}

}  // namespace

std::optional<std::filesystem::path> DocumentsFolderInUserDirs(std::string_view text, const std::filesystem::path& home) {
  const std::string_view key = "XDG_DOCUMENTS_DIR=";
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // When no newline is left, the rest of the text is the last line and the loop ends after it.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Matches only at the very start of a line, so an indented or commented-out entry is skipped.
    if (line.substr(0, key.size()) != key) continue;
    std::string value(line.substr(key.size()));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Example: with home /home/a, the line XDG_DOCUMENTS_DIR="$HOME/Docs" loses its quotes and
    // becomes /home/a/Docs.
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    // An empty or relative value is passed over and later lines are still searched.
    if (!value.empty() && value.front() == '/') return std::filesystem::path(value);
  }
  return std::nullopt;
}

std::filesystem::path ProgramFolder() {
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, the current directory is returned instead.
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

void SetProgramFolderForTesting(const std::filesystem::path& folder) { ProgramFolderOverride() = folder; }

std::filesystem::path ConfigHome() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute value is used; a relative or empty one falls back to ~/.config.
  if (config && *config == '/') return config;
  return HomeFolder() / ".config";
}

std::filesystem::path DocumentsFolder() {
  std::filesystem::path folder;
  const char* env = std::getenv("XDG_DOCUMENTS_DIR");
  if (env && *env == '/') folder = env;
  else if (auto fromFile = DocumentsFromUserDirs()) folder = *fromFile;
  else folder = HomeFolder() / "Documents";
  std::error_code ignored;
  // Creation errors are ignored: the path is returned even when it could not be made.
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string NativePath(std::string_view windowsPath) {
  std::string path(windowsPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string WithTrailingSeparator(std::string folder) {
  // An empty string becomes "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool CreateFolderOneLevel(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  // create_directory fails when the parent is missing, so only one level is ever made.
  return std::filesystem::create_directory(folder, ec) && !ec;
}

}  // namespace quorv::platform
