#pragma once
// The per-user runtime folder where the two programs and the virtual mouse meet: the
// message bus sockets, the single-instance locks, the driver channel and the virtual HID
// collections ("vhid/") live there.
//
// It is $XDG_RUNTIME_DIR/quorv, else quorv-<uid> in the temporary folder ($TMPDIR, else
// /tmp). Everything in it is trusted, so it must be the user's alone:
// - A folder of the user's own that was open to other users, or that holds anything
//   another user made, is never used: nothing it holds can be trusted. It is moved aside
//   whole (renamed to "<name>.untrusted-XXXXXX" beside it, closed to others) and a new,
//   empty folder is made in its place. The move is reported once, so that the programs
//   can tell the user.
// - A path that is not a folder of the user's own (another user's folder, a symlink, a
//   file) is refused, as is a folder that cannot be made or a parent folder in which
//   other users could swap it: nothing then uses the runtime folder at all.
#include <filesystem>
#include <optional>
#include <string>

namespace quorv::platform {

enum class RuntimeFolderRefusal {
  None,
  NotOwn,  // the path belongs to another user or is not a folder
  Unsafe,  // it cannot be made, or other users could change it or its parent
};

struct RuntimeFolderState {
  // The usable runtime folder; nullopt when it is refused.
  std::optional<std::filesystem::path> Folder;
  // The folder the state is about: the runtime folder, or for a parent that other users
  // can change, that parent.
  std::filesystem::path Path;
  RuntimeFolderRefusal Refusal = RuntimeFolderRefusal::None;
  std::string Error;  // why it was refused, for the log
  // Where an untrusted folder went that this process moved aside since the last check.
  std::optional<std::filesystem::path> MovedAsideTo;
};

// Prepares the runtime folder (made with mode 0700 when missing) and says what became of it.
RuntimeFolderState CheckRuntimeFolder();

// The usable runtime folder; nullopt (reason in `error`) when it is refused. Any thread.
std::optional<std::filesystem::path> RuntimeFolder(std::string* error = nullptr);

}  // namespace quorv::platform
