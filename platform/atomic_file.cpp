#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv::platform {
namespace {

std::function<bool()>& BeforeRenameHook() {
  static std::function<bool()> hook;
  return hook;
}

std::function<int(const std::filesystem::path&)>& WriteFault() {
  static std::function<int(const std::filesystem::path&)> fault;
  return fault;
}

bool Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

void SetBeforeRenameHookForTesting(std::function<bool()> hook) { BeforeRenameHook() = std::move(hook); }

void SetWriteFaultForTesting(std::function<int(const std::filesystem::path&)> fault) { WriteFault() = std::move(fault); }

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  const std::filesystem::path folder = target.parent_path();
  if (WriteFault()) {
    if (const int injected = WriteFault()(target); injected != 0) return Fail(error, "cannot write " + target.string(), injected);
  }
  std::string temp = (folder / (std::string(kAtomicTempPrefix) + "XXXXXX")).string();
  // Close-on-exec from the start: a program another thread starts meanwhile must not
  // inherit the half-written temporary.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot create a file in " + folder.string(), errno);
  ::fchmod(fd, 0644);
  // Held until the descriptor closes after the rename: tells the start-up clean-up of
  // another program that this write is alive.
  ::flock(fd, LOCK_EX | LOCK_NB);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  if (!written) {
    ::unlink(temp.c_str());
    return Fail(error, "cannot write " + target.string(), writeErrno);
  }
  if (BeforeRenameHook() && !BeforeRenameHook()()) {
    if (error) *error = "write of " + target.string() + " abandoned before the rename";
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int renameErrno = errno;
    ::unlink(temp.c_str());
    return Fail(error, "cannot replace " + target.string(), renameErrno);
  }
  SyncFolder(folder);
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string* error,
                                                       std::uintmax_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail(error, "cannot open " + path.string(), errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = path.string() + " is not a regular file";
    return std::nullopt;
  }
  const auto tooLarge = [&] {
    ::close(fd);
    if (error) *error = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int readErrno = errno;
      ::close(fd);
      Fail(error, "cannot read " + path.string(), readErrno);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > maxBytes) return tooLarge();  // it grew while being read
  }
  ::close(fd);
  return bytes;
}

int RemoveLeftoverTemporaries(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kAtomicTempPrefix, 0) != 0) continue;
    // Never follows a link, and only a plain file can be one of ours.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A write that still runs holds the lock: its temporary is not a leftover.
    if (plain && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(it->path().c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

namespace {

std::string StampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Copies `from` to the new file `to` (created exclusively); used where a hard link is not
// possible (a file system without links).
bool CopyExclusive(const std::filesystem::path& from, const std::filesystem::path& to, int& err) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) {
    err = errno;
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    err = errno;
    ::close(in);
    return false;
  }
  std::uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAll(out, std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
  }
  if (!ok) err = errno;
  ok = ok && ::fsync(out) == 0;
  ::close(out);
  ::close(in);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace

std::optional<std::filesystem::path> KeepDamagedFileAside(const std::filesystem::path& file, std::string* error) {
  const std::string base = file.filename().string() + ".damaged-" + StampNow();
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path aside = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    // A second name for the same bytes: nothing is copied (the file may be huge), and the
    // later atomic replace of `file` leaves these bytes untouched.
    if (::link(file.c_str(), aside.c_str()) == 0) {
      SyncFolder(file.parent_path());
      return aside;
    }
    int err = errno;
    if (err == EEXIST) continue;
    if (err == EPERM || err == EXDEV || err == EMLINK || err == ENOTSUP) {
      if (CopyExclusive(file, aside, err)) return aside;
      if (err == EEXIST) continue;
    }
    Fail(error, "cannot keep " + file.string() + " aside", err);
    return std::nullopt;
  }
  if (error) *error = "cannot keep " + file.string() + " aside: every name is taken";
  return std::nullopt;
}

}  // namespace quorv::platform
