#include "platform/runtime_folder.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quorv::platform {
namespace {

namespace fs = std::filesystem;

// The one sub-folder the suite makes in the runtime folder (the virtual HID collections).
constexpr const char* kPublishFolderName = "vhid";
// How long a program waits for another of the user's programs that is setting the same
// untrusted folder aside, before it goes on by itself.
constexpr auto kMoveAsideWait = std::chrono::seconds(2);
// A folder that is swapped again and again under the program's hands is given up on.
constexpr int kAttempts = 4;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

struct Location {
  fs::path Parent;
  fs::path Folder;
};

Location Locate() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return {fs::path(runtime), fs::path(runtime) / "quorv"};
  const char* temp = std::getenv("TMPDIR");
  const fs::path parent = temp && *temp == '/' ? fs::path(temp) : fs::path("/tmp");
  return {parent, parent / ("quorv-" + std::to_string(::getuid()))};
}

// What this process knows of the runtime folder between calls; guarded by Mutex().
struct Memory {
  bool Verified = false;  // the folder below was found to be the user's alone
  fs::path Folder;  // with device and inode: an inode number is reused once its folder is gone
  dev_t Device = 0;
  ino_t Inode = 0;
  std::optional<fs::path> MovedAside;  // not yet reported by CheckRuntimeFolder
};

std::mutex& Mutex() {
  static std::mutex mutex;
  return mutex;
}

Memory& Remembered() {
  static Memory memory;
  return memory;
}

RuntimeFolderState Refuse(RuntimeFolderState state, RuntimeFolderRefusal kind, const fs::path& about,
                          std::string error) {
  state.Folder.reset();
  state.Refusal = kind;
  state.Path = about;
  state.Error = std::move(error);
  return state;
}

// Another user must not be able to rename the runtime folder away and put one of theirs
// in its place: the parent is this user's or root's, and open to others only with the
// sticky bit (as /tmp is).
bool ParentIsSafe(const fs::path& parent, std::string& error) {
  std::error_code ignored;
  fs::create_directories(parent, ignored);
  struct stat st {};
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = parent.string() + " is not a folder";
    return false;
  }
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    error = parent.string() + " belongs to another user";
    return false;
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
    error = parent.string() + " can be changed by other users";
    return false;
  }
  return true;
}

// Whether every entry of the folder `dirFd` (and of its publishing folder) is the user's
// own; the first foreign one is named in `why`.
bool HoldsOnlyOwnEntries(int dirFd, bool topLevel, std::string& why) {
  const int listFd = ::dup(dirFd);
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) ::close(listFd);
    why = "cannot be listed";
    return false;
  }
  ::rewinddir(dir);
  std::string foreign;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) foreign = "cannot be listed";
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone meanwhile
      foreign = "holds " + name + ", which cannot be examined";
    } else if (st.st_uid != ::geteuid()) {
      foreign = "holds " + name + ", which another user made";
    } else if (topLevel && name == kPublishFolderName && S_ISDIR(st.st_mode)) {
      const Fd sub(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      std::string inner;
      if (!sub.Valid()) foreign = "holds " + name + ", which cannot be opened";
      else if (!HoldsOnlyOwnEntries(sub.Get(), false, inner)) foreign = name + "/ " + inner;
    }
    if (!foreign.empty()) break;
  }
  ::closedir(dir);
  if (foreign.empty()) return true;
  why = foreign;
  return false;
}

// Takes the exclusive lock on the folder itself, which another program of the user that
// found the same folder untrusted takes too; a folder another user holds locked is moved
// without it after a short wait.
void LockForMove(int dirFd) {
  const auto deadline = std::chrono::steady_clock::now() + kMoveAsideWait;
  while (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

enum class MoveResult { Moved, GoneMeanwhile, Failed };

// Renames the untrusted folder (open as `dirFd`, found as `seen`) out of the way, onto a
// fresh empty folder of the user's own beside it, and closes it to everybody else.
MoveResult MoveAside(int dirFd, const struct stat& seen, const Location& where, fs::path& aside, std::string& error) {
  LockForMove(dirFd);  // released when the caller closes the folder
  struct stat now {};
  if (::lstat(where.Folder.c_str(), &now) != 0 || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) {
    return MoveResult::GoneMeanwhile;  // another program of the user moved it first
  }
  std::string target = (where.Parent / (where.Folder.filename().string() + ".untrusted-XXXXXX")).string();
  if (!::mkdtemp(target.data())) {
    error = "cannot make a folder to move " + where.Folder.string() + " aside: " + std::strerror(errno);
    return MoveResult::Failed;
  }
  // A rename onto an empty folder replaces it; in a sticky parent nobody else can take
  // the name away from under it.
  if (::rename(where.Folder.c_str(), target.c_str()) != 0) {
    error = "cannot move " + where.Folder.string() + " aside: " + std::strerror(errno);
    ::rmdir(target.c_str());
    return MoveResult::Failed;
  }
  ::fchmod(dirFd, 0700);
  aside = target;
  return MoveResult::Moved;
}

RuntimeFolderState Prepare() {
  const Location where = Locate();
  RuntimeFolderState state;
  state.Path = where.Folder;
  Memory& memory = Remembered();

  std::string error;
  if (!ParentIsSafe(where.Parent, error)) return Refuse(state, RuntimeFolderRefusal::Unsafe, where.Parent, error);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (::mkdir(where.Folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return Refuse(state, RuntimeFolderRefusal::Unsafe, where.Folder,
                    "cannot create " + where.Folder.string() + ": " + std::strerror(errno));
    }
    const Fd folder(::open(where.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) {
      if (errno == ENOENT) continue;  // moved away meanwhile: make it again
      if (errno == ELOOP || errno == ENOTDIR) {
        return Refuse(state, RuntimeFolderRefusal::NotOwn, where.Folder, where.Folder.string() + " is not a folder");
      }
      return Refuse(state, RuntimeFolderRefusal::Unsafe, where.Folder,
                    "cannot open " + where.Folder.string() + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(folder.Get(), &st) != 0) {
      return Refuse(state, RuntimeFolderRefusal::Unsafe, where.Folder, "cannot examine " + where.Folder.string());
    }
    if (st.st_uid != ::geteuid()) {
      return Refuse(state, RuntimeFolderRefusal::NotOwn, where.Folder,
                    where.Folder.string() + " belongs to another user");
    }
    const bool closed = (st.st_mode & 077) == 0;
    // Once found clean, a folder closed to others stays clean: nobody else can add to it.
    const bool known = memory.Verified && memory.Folder == where.Folder && memory.Device == st.st_dev &&
                       memory.Inode == st.st_ino;
    std::string why = "was open to other users";
    if (closed && (known || HoldsOnlyOwnEntries(folder.Get(), true, why))) {
      memory.Verified = true;
      memory.Folder = where.Folder;
      memory.Device = st.st_dev;
      memory.Inode = st.st_ino;
      state.Folder = where.Folder;
      return state;
    }
    memory.Verified = false;
    fs::path aside;
    switch (MoveAside(folder.Get(), st, where, aside, error)) {
      case MoveResult::Moved:
        memory.MovedAside = aside;
        break;
      case MoveResult::GoneMeanwhile:
        break;
      case MoveResult::Failed:
        return Refuse(state, RuntimeFolderRefusal::Unsafe, where.Folder, where.Folder.string() + " " + why + "; " + error);
    }
  }
  return Refuse(state, RuntimeFolderRefusal::Unsafe, where.Folder, where.Folder.string() + " keeps being replaced");
}

}  // namespace

RuntimeFolderState CheckRuntimeFolder() {
  const std::lock_guard<std::mutex> lock(Mutex());
  RuntimeFolderState state = Prepare();
  state.MovedAsideTo = std::exchange(Remembered().MovedAside, std::nullopt);
  return state;
}

std::optional<fs::path> RuntimeFolder(std::string* error) {
  const std::lock_guard<std::mutex> lock(Mutex());
  RuntimeFolderState state = Prepare();
  if (!state.Folder && error) *error = state.Error;
  return state.Folder;
}

}  // namespace quorv::platform
