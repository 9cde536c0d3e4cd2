#include "platform/own_user.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorv::platform {

std::optional<uid_t> PeerUid(int fd) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials)) {
    return std::nullopt;
  }
  return credentials.uid;
}

bool PeerIsSameUser(int fd) {
  const auto uid = PeerUid(fd);
  return uid && *uid == ::geteuid();
}

bool IsOwnSocketFile(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

int ConnectToOwnSocket(const std::filesystem::path& path, int type, int connectTimeoutSeconds) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& native = path.native();
  if (native.size() >= sizeof(address.sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
  // Checked before connecting, so a socket somebody else planted is never even tried; the
  // credential check after connecting is what counts, as the file may change in between.
  struct stat st {};
  if (::lstat(native.c_str(), &st) != 0) return -1;
  if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
    errno = EACCES;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connectTimeoutSeconds > 0) {
    const timeval bound{connectTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
  }
  int rc;
  do {
    rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || !PeerIsSameUser(fd)) {
    const int saved = rc != 0 ? errno : EACCES;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

int AcceptOwnUser(int listenFd) {
  for (;;) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return -1;
    }
    if (PeerIsSameUser(fd)) return fd;
    ::close(fd);  // another user's: closed unread and unanswered
  }
}

// Stricter than the checked read of the programs' other files, which follows a link to a
// regular file: in the shared runtime folder only a file of this user's own, not a link, is
// taken.
std::optional<std::string> ReadOwnFile(const std::filesystem::path& path, std::size_t maxBytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      static_cast<std::size_t>(st.st_size) > maxBytes) {
    ::close(fd);
    if (error) *error = path.string() + " is not a file of this user's own";
    return std::nullopt;
  }
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      if (error) *error = "cannot read " + path.string();
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace quorv::platform
