/*
 * Finds a writable folder on a different file system from a given path by comparing the device
 * numbers that stat reports, and creates it under the first candidate base that differs. The
 * destructor removes that folder and everything in it. WriteSparseFile writes a head and then
 * extends the file with ftruncate, so its length is reached without writing the rest of the bytes.
 */
#include "tests/support/other_disk.h"

#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv::test {

FolderOnAnotherDisk::FolderOnAnotherDisk(const std::filesystem::path& than) {
  struct stat near {};
  // When `than` cannot be stat'ed, path_ stays empty and Path() reports that there is no such
  // folder.
  if (::stat(than.c_str(), &near) != 0) return;
  std::error_code ec;
  // A failing temp_directory_path or current_path sets ec and gives an empty path, which the loop
  // skips.
  const std::filesystem::path candidates[] = {"/dev/shm", "/var/tmp", std::filesystem::temp_directory_path(ec),
                                              std::filesystem::current_path(ec)};
  for (const std::filesystem::path& base : candidates) {
    struct stat far {};
    // Equal st_dev means the same file system; for example, a tmpfs /dev/shm usually differs from
    // the disk that holds `than`.
    if (base.empty() || ::stat(base.c_str(), &far) != 0 || far.st_dev == near.st_dev) continue;
    std::string pattern = (base / "quorv-disk-XXXXXX").string();
    // mkdtemp overwrites the six X's inside pattern's own buffer, so afterwards pattern holds the
    // created name; if it fails, the next base is tried.
    if (!::mkdtemp(pattern.data())) continue;
    path_ = pattern;
    return;
  }
}

FolderOnAnotherDisk::~FolderOnAnotherDisk() {
  std::error_code ignored;
  if (path_) std::filesystem::remove_all(*path_, ignored);
}

void WriteSparseFile(const std::filesystem::path& path, const std::string& head, std::uintmax_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // ftruncate runs only after the whole head was written; growing past the head leaves a hole, and
  // a size below the head's length cuts the head short.
  const bool written = fd >= 0 && ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                       ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  if (fd >= 0) ::close(fd);
  if (!written) throw std::runtime_error("cannot make the sparse file " + path.string());
}

}  // namespace quorv::test
