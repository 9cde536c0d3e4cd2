#pragma once
// A private home for a fuzz target: HOME, the XDG folders and the documents folder point
// into one temporary folder made at the first input, so a target that loads or saves the
// store never touches the real user's files. Reset() empties it between inputs, so every
// input starts from the same nothing.
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"

namespace quorv::fuzz {

inline const std::filesystem::path& Sandbox() {
  static const std::filesystem::path root = [] {
    // The folder the runner gives (it removes it afterwards: libFuzzer may end a run
    // without the clean-up below), else a memory file system where there is one, since the
    // store syncs every write, which would otherwise take most of each run.
    std::error_code ec;
    const char* given = std::getenv("QUORV_FUZZ_SANDBOX");
    const std::filesystem::path base = given && *given                               ? std::filesystem::path(given)
                                       : std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                       : std::filesystem::temp_directory_path();
    std::string pattern = (base / "quorv-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path path(pattern);
    std::filesystem::create_directories(path / "home");
    std::filesystem::create_directories(path / "Documents");
    ::setenv("HOME", (path / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (path / "Documents").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (path / "runtime").c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Sandbox(), ignored);
    });
    return path;
  }();
  return root;
}

// Empties the store and the documents folder.
inline void Reset() {
  std::error_code ignored;
  std::filesystem::remove_all(Sandbox() / "config", ignored);
  std::filesystem::remove_all(Sandbox() / "Documents", ignored);
  std::filesystem::create_directories(Sandbox() / "Documents", ignored);
}

inline void WriteInput(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  if (!platform::WriteFileAtomically(file, bytes)) std::abort();
}

}  // namespace quorv::fuzz
