/*
 * Reads a path's device, inode, size and nanosecond modification time with stat, and calls a
 * version settled once that time is more than two seconds before the system clock.
 */
#include "platform/file_version.h"

#include <chrono>
#include <sys/stat.h>

namespace quorv::platform {

namespace {
constexpr std::int64_t kSettledNs = 2'000'000'000;
}

std::optional<TFileVersion> FileVersion(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileVersion{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_size),
                      std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool IsSettled(const TFileVersion& version) {
  const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // Modified at 10.0 s and checked at 12.5 s gives 2.5e9 > 2e9, settled; a modification time ahead
  // of the clock stays unsettled.
  return now - version.ModifiedNs > kSettledNs;
}

}  // namespace quorv::platform
