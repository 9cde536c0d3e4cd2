#pragma once
// The programs of the suite deal only with their own user. Every local connection (the
// message bus, the virtual HID collections, the driver channel, the virtual mouse's
// control socket) is checked on both ends with the kernel's word on who is at the other
// end (SO_PEERCRED), and an entry of the runtime folder is used only when it is the
// user's own: a socket or file another user planted is never connected to or read.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quorv::platform {

// The user id of the process at the other end of a connected Unix socket.
std::optional<uid_t> PeerUid(int fd);
// Whether that process runs as this process's (effective) user.
bool PeerIsSameUser(int fd);

// Whether `path` itself (a symlink is not followed) is a socket owned by this user.
bool IsOwnSocketFile(const std::filesystem::path& path);

// Connects a socket of `type` (SOCK_STREAM, SOCK_SEQPACKET) to the own socket file at
// `path` and makes sure a process of this user serves it. -1 on failure with errno set:
// EACCES when the file or the serving process belongs to somebody else. Close-on-exec.
// `connectTimeoutSeconds` > 0 bounds a connect to a peer whose backlog is full.
int ConnectToOwnSocket(const std::filesystem::path& path, int type, int connectTimeoutSeconds = 0);

// Accepts one pending connection on `listenFd` (non-blocking, close-on-exec) and closes
// it at once when its process belongs to another user. -1 when there is none left
// (errno EAGAIN) or on error; a refused connection is skipped and the next one taken.
int AcceptOwnUser(int listenFd);

// Reads a whole regular file that this user owns, without following a symlink and
// without blocking on anything else planted in its place; nullopt (reason in `error`)
// for anything else or for a file longer than `maxBytes`.
std::optional<std::string> ReadOwnFile(const std::filesystem::path& path, std::size_t maxBytes,
                                       std::string* error = nullptr);

}  // namespace quorv::platform
