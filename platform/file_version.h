#pragma once
// What tells one version of a file or folder from another without reading it: the file
// it is (device and inode: a file replaced by a rename is another one), its size and its
// modification time. Used to keep what was read from a file while the file stays as it was.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorv::platform {

struct TFileVersion {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;
  bool operator==(const TFileVersion&) const = default;
};

// The version of `path` as it is now; none when nothing is there.
std::optional<TFileVersion> FileVersion(const std::filesystem::path& path);

// A file changed in the last two seconds may change again within its file system's
// timestamp granularity without its time showing it: only an older version is settled
// enough for what was read from it to be kept.
bool IsSettled(const TFileVersion& version);

}  // namespace quorv::platform
