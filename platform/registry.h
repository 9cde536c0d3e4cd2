#pragma once
// The per-user stand-in for the Windows registry. Both programs share one store under
// $XDG_CONFIG_HOME/quorv/registry/, with HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE as two
// subtrees. A key is a folder, a binary value a file. Names compare ignoring case and are
// encoded so that no name can leave the store. Every write replaces its file atomically,
// so a reader or a crash sees the old value or the new one, never a torn one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace quorv::platform {

using HKEY = std::uint32_t;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

// The folder of the whole store. Tests point XDG_CONFIG_HOME elsewhere.
std::filesystem::path RegistryStoreRoot();

// The file-system name of one key or value name: case folded, separators and dots made harmless.
std::string EncodeRegistryName(std::string_view name);

class RegistryKey {
 public:
  // Opens `keyPath` ("software\software\QUORV") below `root`; with `create`, missing keys
  // are created. Only the two roots above are accepted.
  static std::optional<RegistryKey> Open(HKEY root, std::string_view keyPath, bool create,
                                         std::string* error = nullptr);

  bool ValueExists(std::string_view name) const;
  // A value larger than `maxBytes` is refused unread.
  std::optional<std::vector<std::uint8_t>> ReadBinary(std::string_view name, std::string* error = nullptr,
                                                      std::uintmax_t maxBytes = kDefaultMaxReadBytes) const;
  bool WriteBinary(std::string_view name, std::span<const std::uint8_t> data, std::string* error = nullptr);
  bool DeleteValue(std::string_view name);

  const std::filesystem::path& Folder() const { return folder_; }
  // The file that holds the value `name` (whether or not it exists).
  std::filesystem::path ValuePath(std::string_view name) const { return ValueFile(name); }

 private:
  explicit RegistryKey(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::filesystem::path ValueFile(std::string_view name) const;

  std::filesystem::path folder_;
};

}  // namespace quorv::platform
