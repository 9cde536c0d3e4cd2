#pragma once
// Where the programs find their files: the program folder (beside the executable), the
// user's Documents folder, the per-user runtime folder, and the one place where the
// Windows-style paths of stored records and options ("\" separators) become native paths.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime_folder.h"

namespace quorv::platform {

// The folder of the running executable. Tests may point it elsewhere.
std::filesystem::path ProgramFolder();
void SetProgramFolderForTesting(const std::filesystem::path& folder);

// The XDG documents folder ($XDG_DOCUMENTS_DIR, else the user-dirs.dirs entry, else
// ~/Documents), created when missing.
std::filesystem::path DocumentsFolder();

// The documents folder a user-dirs.dirs file names (its first absolute
// XDG_DOCUMENTS_DIR="..." line, "$HOME" standing for `home`), if any.
std::optional<std::filesystem::path> DocumentsFolderInUserDirs(std::string_view text, const std::filesystem::path& home);

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigHome();

// "images\0409\icons" -> "images/0409/icons". Drive letters are not meaningful here and
// are left as they are.
std::string NativePath(std::string_view windowsPath);

// Ensures a folder path text ends in the separator.
std::string WithTrailingSeparator(std::string folder);

// Creates `folder` when missing, one level only (its parent must exist).
bool CreateFolderOneLevel(const std::filesystem::path& folder);

}  // namespace quorv::platform
