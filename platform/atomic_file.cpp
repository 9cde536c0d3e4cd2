#include "platform/atomic_file.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorv::platform {
namespace {

struct Counters {
  std::atomic<std::uint64_t> Writes{0}, Renames{0}, Fsyncs{0}, Unchanged{0}, Nanoseconds{0};
};

Counters& WriteCounters() {
  static Counters counters;
  return counters;
}

// Adds the time of the outermost write call of this thread to the counters (a save that
// compares first and then writes counts once).
class TimedWrite {
 public:
  TimedWrite() : start_(Depth()++ == 0 ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{}) {}
  ~TimedWrite() {
    if (--Depth() > 0) return;
    const auto spent = std::chrono::steady_clock::now() - start_;
    WriteCounters().Nanoseconds.fetch_add(
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count()),
        std::memory_order_relaxed);
  }
  TimedWrite(const TimedWrite&) = delete;
  TimedWrite& operator=(const TimedWrite&) = delete;

 private:
  static int& Depth() {
    thread_local int depth = 0;
    return depth;
  }
  std::chrono::steady_clock::time_point start_;
};

int CountedFsync(int fd) {
  WriteCounters().Fsyncs.fetch_add(1, std::memory_order_relaxed);
  return ::fsync(fd);
}

std::function<bool()>& BeforeRenameHook() {
  static std::function<bool()> hook;
  return hook;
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
    CountedFsync(fd);
    ::close(fd);
  }
}

}  // namespace

void SetBeforeRenameHookForTesting(std::function<bool()> hook) { BeforeRenameHook() = std::move(hook); }

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  const TimedWrite timed;
  const std::filesystem::path folder = target.parent_path();
  std::string temp = (folder / (std::string(kAtomicTempPrefix) + "XXXXXX")).string();
  // Close-on-exec from the start: a program another thread starts meanwhile must not
  // inherit the half-written temporary.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, "cannot create a file in " + folder.string(), errno);
  ::fchmod(fd, 0644);
  WriteCounters().Writes.fetch_add(1, std::memory_order_relaxed);
  const bool written = WriteAll(fd, bytes) && CountedFsync(fd) == 0;
  const int writeErrno = errno;
  ::close(fd);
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
  WriteCounters().Renames.fetch_add(1, std::memory_order_relaxed);
  SyncFolder(folder);
  return true;
}

bool FileHoldsBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // Not following a link: a link in place of the file is replaced by the write, as always.
  // Not waiting either: a pipe in place of the file must not block the save until someone
  // writes into it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == bytes.size();
  std::uint8_t chunk[65536];
  std::size_t offset = 0;
  while (same) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      same = false;
    } else if (n == 0) {
      break;  // the end: every byte so far matched, and the sizes agree only if all were read
    } else if (offset + static_cast<std::size_t>(n) > bytes.size() ||
               std::memcmp(chunk, bytes.data() + offset, static_cast<std::size_t>(n)) != 0) {
      same = false;
    } else {
      offset += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return same && offset == bytes.size();
}

bool WriteFileIfChanged(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                        std::string* error) {
  const TimedWrite timed;
  if (FileHoldsBytes(target, bytes)) {
    WriteCounters().Unchanged.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  return WriteFileAtomically(target, bytes, error);
}

FileWriteCounters GetFileWriteCounters() {
  const Counters& c = WriteCounters();
  return {c.Writes.load(std::memory_order_relaxed), c.Renames.load(std::memory_order_relaxed),
          c.Fsyncs.load(std::memory_order_relaxed), c.Unchanged.load(std::memory_order_relaxed),
          c.Nanoseconds.load(std::memory_order_relaxed)};
}

FileWriteCounters operator-(const FileWriteCounters& after, const FileWriteCounters& before) {
  return {after.Writes - before.Writes, after.Renames - before.Renames, after.Fsyncs - before.Fsyncs,
          after.Unchanged - before.Unchanged, after.Nanoseconds - before.Nanoseconds};
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string* error) {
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
  }
  ::close(fd);
  return bytes;
}

}  // namespace quorv::platform
