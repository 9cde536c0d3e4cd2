#include "platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/deferred_file_syncs.h"

namespace quorv::platform {
namespace {

struct Counters {
  std::atomic<std::uint64_t> Writes{0}, Renames{0}, Fsyncs{0}, Unchanged{0}, Nanoseconds{0}, Bytes{0};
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
    CountedFsync(fd);
    ::close(fd);
  }
}

}  // namespace

void SetBeforeRenameHookForTesting(std::function<bool()> hook) { BeforeRenameHook() = std::move(hook); }

int RenameTemporaryCounted(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  if (BeforeRenameHook() && !BeforeRenameHook()()) return ECANCELED;
  if (::rename(temporary.c_str(), target.c_str()) != 0) return errno;
  WriteCounters().Renames.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void SetWriteFaultForTesting(std::function<int(const std::filesystem::path&)> fault) { WriteFault() = std::move(fault); }

namespace {

// Links followed before a write gives up, as the system's own limit for a path.
constexpr int kMaxLinksFollowed = 40;

// The file a write of `target` replaces. A symbolic link (or a chain of them) is followed
// to the file it names, so that file is replaced in its own folder and the link stays a
// link: a profile linked into a synced folder or onto another disk keeps being updated
// there. A link that names nothing yet names the file to make (as the first save into a
// linked place the user prepared). A link to anything but a regular file is refused, as a
// read refuses it: writing through it would fill a pipe or a device, and replacing it
// would silently cut the user's link. What stands in place of `target` itself, not linked,
// is replaced as before.
std::optional<std::filesystem::path> FileBehindLinks(const std::filesystem::path& target, std::string* error) {
  std::filesystem::path at = target;
  for (int followed = 0;; ++followed) {
    struct stat st {};
    // A name that does not exist (or cannot be looked at) is left to the write itself,
    // which says why it cannot make it.
    if (::lstat(at.c_str(), &st) != 0) return at;
    if (!S_ISLNK(st.st_mode)) {
      if (followed == 0 || S_ISREG(st.st_mode)) return at;
      if (error) *error = target.string() + " is not a regular file (it links to " + at.string() + ")";
      return std::nullopt;
    }
    if (followed == kMaxLinksFollowed) {
      Fail(error, "cannot write " + target.string(), ELOOP);
      return std::nullopt;
    }
    // Read whole whatever its length is now: the link may have been changed since lstat.
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) {
      Fail(error, "cannot write " + target.string(), ec.value());
      return std::nullopt;
    }
    // A relative link names a place from the folder it lies in.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
}

// The atomic replace of `file` (no link) with `bytes`; errors name `target`, the path the
// caller gave.
bool ReplaceFile(const std::filesystem::path& target, const std::filesystem::path& file,
                 std::span<const std::uint8_t> bytes, std::string* error) {
  const std::filesystem::path folder = file.parent_path();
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
  WriteCounters().Writes.fetch_add(1, std::memory_order_relaxed);
  WriteCounters().Bytes.fetch_add(bytes.size(), std::memory_order_relaxed);
  // In a batch of saves the temporary waits, unflushed and unrenamed, for the batch's end:
  // the disk is then waited for once for all of them.
  const bool deferred = FileSyncsDeferred();
  const bool written = WriteAll(fd, bytes) && (deferred || CountedFsync(fd) == 0);
  const int writeErrno = errno;
  if (!written) {
    ::unlink(temp.c_str());
    return Fail(error, "cannot write " + target.string(), writeErrno);
  }
  if (deferred) {
    HoldTemporary(fd, temp, file);
    return true;
  }
  if (const int err = RenameTemporaryCounted(temp, file); err != 0) {
    if (err == ECANCELED) {
      if (error) *error = "write of " + target.string() + " abandoned before the rename";
      return false;
    }
    ::unlink(temp.c_str());
    return Fail(error, "cannot replace " + target.string(), err);
  }
  NoteFileReplaced(file);
  SyncFolder(folder);
  ForgetFileSyncFailure(file);
  return true;
}

bool InjectedFault(const std::filesystem::path& target, std::string* error) {
  if (!WriteFault()) return false;
  const int injected = WriteFault()(target);
  if (injected != 0) Fail(error, "cannot write " + target.string(), injected);
  return injected != 0;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  const TimedWrite timed;
  if (InjectedFault(target, error)) return false;
  const auto file = FileBehindLinks(target, error);
  return file && ReplaceFile(target, *file, bytes, error);
}

bool FileHoldsBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // Not following a link: the caller follows it first, and must see one as a link.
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
  const auto file = FileBehindLinks(target, error);
  if (!file) return false;
  // In a batch, the bytes the file will hold are those of the temporary kept for it. A
  // file that a batch is still to replace is written, whatever it holds now: the batch's
  // older bytes must not land over these. A file whose last sync failed may hold its bytes
  // only in memory: it is written again.
  const std::filesystem::path held = HeldTemporaryOf(*file);
  const bool unchanged = !held.empty() ? FileHoldsBytes(held, bytes)
                                       : !RenamePending(*file) && !FileSyncFailedBefore(*file) && FileHoldsBytes(*file, bytes);
  if (unchanged) {
    WriteCounters().Unchanged.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  return !InjectedFault(target, error) && ReplaceFile(target, *file, bytes, error);
}

int SyncFileCounted(int fd) { return CountedFsync(fd); }

FileWriteCounters GetFileWriteCounters() {
  const Counters& c = WriteCounters();
  return {c.Writes.load(std::memory_order_relaxed), c.Renames.load(std::memory_order_relaxed),
          c.Fsyncs.load(std::memory_order_relaxed), c.Unchanged.load(std::memory_order_relaxed),
          c.Nanoseconds.load(std::memory_order_relaxed), c.Bytes.load(std::memory_order_relaxed)};
}

FileWriteCounters operator-(const FileWriteCounters& after, const FileWriteCounters& before) {
  return {after.Writes - before.Writes, after.Renames - before.Renames, after.Fsyncs - before.Fsyncs,
          after.Unchanged - before.Unchanged, after.Nanoseconds - before.Nanoseconds, after.Bytes - before.Bytes};
}

namespace {

// Opens `path` for reading when it is a regular file, or a link to one; -1 with the reason
// otherwise. A pipe, a device or a folder in place of a file is never opened: opening a
// pipe waits for a writer, and a device may wait or act on its open. A link to a regular
// file is followed (an installation may link its files elsewhere); a link to anything else
// is refused like the thing itself. `st` receives what was opened.
int OpenRegularFile(const std::filesystem::path& path, struct stat& st, std::string* error) {
  const auto notRegular = [&] {
    if (error) *error = path.string() + " is not a regular file";
    return -1;
  };
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    Fail(error, "cannot open " + path.string(), errno);
    return -1;
  }
  if (!S_ISREG(named.st_mode)) return notRegular();
  // Not waiting even when the path was changed into a pipe meanwhile: what is opened must
  // be the regular file just looked at.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    Fail(error, "cannot open " + path.string(), errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != named.st_dev || st.st_ino != named.st_ino) {
    ::close(fd);
    return notRegular();
  }
  return fd;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string* error,
                                                       std::uintmax_t maxBytes) {
  struct stat st {};
  const int fd = OpenRegularFile(path, st, error);
  if (fd < 0) return std::nullopt;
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

std::optional<std::vector<std::uint8_t>> ReadFilePrefix(const std::filesystem::path& path, std::size_t maxBytes,
                                                        std::string* error) {
  struct stat st {};
  const int fd = OpenRegularFile(path, st, error);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  std::vector<std::uint8_t> bytes(std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size), maxBytes));
  std::size_t done = 0;
  // The size may change while the file is read: the loop stops at the cap or at the end.
  while (done < maxBytes) {
    if (done == bytes.size()) bytes.resize(std::min<std::size_t>(maxBytes, done + 65536));
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(error, "cannot read " + path.string(), errno);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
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

// Copies at most `maxBytes` from the start of `from` to the new file `to` (created
// exclusively); used where a hard link is not possible (a file system without links, a
// file on another disk).
bool CopyExclusive(const std::filesystem::path& from, const std::filesystem::path& to, std::uintmax_t maxBytes,
                   int& err) {
  // Only a regular file has bytes to keep; a pipe in its place must not block the copy.
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (in < 0) {
    err = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = EINVAL;
    ::close(in);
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
  for (std::uintmax_t left = maxBytes; left > 0;) {
    const ssize_t n = ::read(in, chunk, static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof chunk, left)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAll(out, std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
    left -= static_cast<std::uintmax_t>(n);
  }
  if (!ok) err = errno;
  ok = ok && ::fsync(out) == 0;
  ::close(out);
  ::close(in);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

// Whether the open file `copy` holds what CopyExclusive keeps of the open file `source`:
// its first `maxBytes` bytes, and nothing more (both regular files).
bool HoldsCopyOf(int copy, int source, std::uintmax_t maxBytes) {
  struct stat ss {}, sc {};
  if (::fstat(source, &ss) != 0 || ::fstat(copy, &sc) != 0 || !S_ISREG(ss.st_mode) || !S_ISREG(sc.st_mode) ||
      static_cast<std::uintmax_t>(sc.st_size) != std::min(static_cast<std::uintmax_t>(ss.st_size), maxBytes))
    return false;
  std::uint8_t left[65536], right[65536];
  for (std::uintmax_t rest = static_cast<std::uintmax_t>(sc.st_size);;) {
    const ssize_t n = ::read(source, left, static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof left, rest)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 && ::read(copy, right, 1) == 0;
    rest -= static_cast<std::uintmax_t>(n);
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(n)) {
      const ssize_t m = ::read(copy, right + got, static_cast<std::size_t>(n) - got);
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) return false;
      got += static_cast<std::size_t>(m);
    }
    if (std::memcmp(left, right, static_cast<std::size_t>(n)) != 0) return false;
  }
}

// A copy of `file` kept aside earlier (by this program or the other, at this start or an
// earlier one) that still holds it: the same file under another name, or the same bytes
// (of a file beyond `maxBytes`, its first `maxBytes`).
std::optional<std::filesystem::path> KeptCopyOf(const std::filesystem::path& file, const std::filesystem::path& source,
                                                std::uintmax_t maxBytes) {
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0) return std::nullopt;
  const std::string prefix = file.filename().string() + ".damaged-";
  const int in = S_ISREG(st.st_mode) ? ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK) : -1;
  std::optional<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end && !found; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
    struct stat kept {};
    if (::lstat(it->path().c_str(), &kept) != 0) continue;
    if (kept.st_dev == st.st_dev && kept.st_ino == st.st_ino) {
      found = it->path();
    } else if (in >= 0 && S_ISREG(kept.st_mode) &&
               static_cast<std::uintmax_t>(kept.st_size) == std::min(static_cast<std::uintmax_t>(st.st_size), maxBytes)) {
      const int other = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (other < 0) continue;
      if (::lseek(in, 0, SEEK_SET) == 0 && HoldsCopyOf(other, in, maxBytes)) found = it->path();
      ::close(other);
    }
  }
  if (in >= 0) ::close(in);
  return found;
}

}  // namespace

std::optional<std::filesystem::path> KeepDamagedFileAside(const std::filesystem::path& file, std::string* error,
                                                          std::uintmax_t maxBytes) {
  // Kept once: while its replacement cannot be saved (a full disk) every start meets the
  // same damaged file again, and each copy could cost its whole size.
  // Of a link to a regular file the bytes are kept, not the link: the save that follows
  // replaces the file the link names, and a second name for the link would then show the
  // new bytes. Anything else (a pipe, a link to one, a link naming nothing) is kept as it is.
  std::string unused;
  const auto behind = FileBehindLinks(file, &unused);
  struct stat st {};
  const std::filesystem::path source =
      behind && ::lstat(behind->c_str(), &st) == 0 && S_ISREG(st.st_mode) ? *behind : file;
  if (auto kept = KeptCopyOf(file, source, maxBytes)) return kept;
  const std::string base = file.filename().string() + ".damaged-" + StampNow();
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path aside = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    // A second name for the same bytes: nothing is copied (the file may be huge), and the
    // later atomic replace of `file` leaves these bytes untouched.
    if (::link(source.c_str(), aside.c_str()) == 0) {
      SyncFolder(file.parent_path());
      return aside;
    }
    int err = errno;
    if (err == EEXIST) continue;
    // Where no second name can be made (a link onto another disk), the bytes are copied, but
    // only as many as a file of this kind can hold: beyond them the program never reads, and
    // a link to a huge file must not fill the settings folder.
    if (err == EPERM || err == EXDEV || err == EMLINK || err == ENOTSUP) {
      if (CopyExclusive(source, aside, maxBytes, err)) return aside;
      if (err == EEXIST) continue;
    }
    Fail(error, "cannot keep " + file.string() + " aside", err);
    return std::nullopt;
  }
  if (error) *error = "cannot keep " + file.string() + " aside: every name is taken";
  return std::nullopt;
}

}  // namespace quorv::platform
