#pragma once
// A fresh folder on another file system than a given one, for what a link onto another
// disk does (no second name can be made across, so bytes are copied). Looked for among the
// memory file system, /var/tmp, the temporary folder and the working folder; removed with
// everything in it when the object goes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quorv::test {

class FolderOnAnotherDisk {
 public:
  explicit FolderOnAnotherDisk(const std::filesystem::path& than);
  ~FolderOnAnotherDisk();
  FolderOnAnotherDisk(const FolderOnAnotherDisk&) = delete;
  FolderOnAnotherDisk& operator=(const FolderOnAnotherDisk&) = delete;

  // Empty when no such file system can be written to.
  const std::optional<std::filesystem::path>& Path() const { return path_; }

 private:
  std::optional<std::filesystem::path> path_;
};

// Makes `path` a sparse file of `size` bytes (no disk space taken) beginning with `head`.
void WriteSparseFile(const std::filesystem::path& path, const std::string& head, std::uintmax_t size);

}  // namespace quorv::test
