#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.h"
#include "tests/support/other_disk.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

// A program started by another thread while a write is under way (the shell, the driver
// installer) must not inherit the half-written temporary: it would keep the file open
// after the rename and could write into the value behind the store's back.
TEST(AtomicFile, TheTemporaryIsClosedOnExec) {
  test::TestHome home;
  const auto target = home.Root() / "large.value";
  const std::vector<std::uint8_t> bytes(32u << 20, 0x5A);

  std::atomic<bool> done{false};
  std::atomic<int> seen{0}, inheritable{0};
  std::thread scanner([&] {
    while (!done) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        const auto link = std::filesystem::read_symlink(entry.path(), linkError).string();
        if (linkError || link.find(kAtomicTempPrefix) == std::string::npos) continue;
        const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
        if (flags < 0) continue;
        ++seen;
        if (!(flags & FD_CLOEXEC)) ++inheritable;
      }
    }
  });
  for (int i = 0; i < 20 && seen == 0; ++i) ASSERT_TRUE(WriteFileAtomically(target, bytes));
  done = true;
  scanner.join();

  ASSERT_GT(seen, 0) << "the temporary was never seen open";
  EXPECT_EQ(inheritable, 0);
}


// A write the system refuses (full disk, no permission) reports the system's reason and
// leaves the old file as it was.
TEST(AtomicFile, AnInjectedWriteFaultIsReportedWithTheSystemsReasonAndKeepsTheOldFile) {
  test::TestHome home;
  const auto target = home.Root() / "kept.value";
  test::WriteFileBytes(target, "old");
  for (const int err : {ENOSPC, EACCES}) {
    SetWriteFaultForTesting([err](const std::filesystem::path&) { return err; });
    std::string error;
    const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
    EXPECT_FALSE(WriteFileAtomically(target, bytes, &error));
    EXPECT_NE(error.find(std::strerror(err)), std::string::npos) << error;
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
  }
  SetWriteFaultForTesting({});
  EXPECT_EQ(test::ReadFileBytes(target), "old");
}

// Kept aside byte for byte under a name that says so; a second damaged copy at the same
// moment gets a name of its own, and nothing that exists is ever replaced.
TEST(AtomicFile, DamagedFilesAreKeptAsideUnderNamesThatNeverCollide) {
  test::TestHome home;
  const auto file = home.Root() / "MacroSet.MSDB";
  std::string bytes(70000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  test::WriteFileBytes(file, bytes);

  const auto first = KeepDamagedFileAside(file);
  ASSERT_TRUE(first);
  const std::string secondBytes = "second damaged copy";
  ASSERT_TRUE(WriteFileAtomically(file, std::span(reinterpret_cast<const std::uint8_t*>(secondBytes.data()), secondBytes.size())));
  const auto second = KeepDamagedFileAside(file);
  ASSERT_TRUE(second);

  EXPECT_NE(*first, *second);
  EXPECT_EQ(first->parent_path(), file.parent_path());
  EXPECT_EQ(first->filename().string().rfind("MacroSet.MSDB.damaged-", 0), 0u) << *first;
  EXPECT_EQ(test::ReadFileBytes(*first), bytes);
  EXPECT_EQ(test::ReadFileBytes(*second), "second damaged copy");
  EXPECT_EQ(test::ReadFileBytes(file), "second damaged copy");  // the file itself stays

  std::string error;
  EXPECT_FALSE(KeepDamagedFileAside(home.Root() / "missing", &error));
  EXPECT_FALSE(error.empty());
}

// Runs `read` on a thread of its own; nullopt when it has not ended after 5 s (the thread
// is then left waiting, and ends with the test program).
template <typename Read>
auto WithinSeconds(Read read) -> std::optional<decltype(read())> {
  auto result = std::make_shared<std::promise<decltype(read())>>();
  auto future = result->get_future();
  std::thread([result, read] { result->set_value(read()); }).detach();
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return std::nullopt;
  return future.get();
}

// Nothing in place of a stored file can make a read wait: a pipe, a link to a pipe, a
// folder and devices are refused at once as not a regular file, unopened. A link to a
// regular file is read as the file.
TEST(AtomicFile, AReadRefusesAnythingButARegularFileWithoutWaiting) {
  test::TestHome home;
  const auto pipe = home.Root() / "pipe.value";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink(pipe, home.Root() / "link-to-pipe.value");
  std::filesystem::create_directory(home.Root() / "folder.value");
  std::filesystem::create_symlink("/dev/zero", home.Root() / "link-to-zero.value");
  for (const std::filesystem::path path : {pipe, home.Root() / "link-to-pipe.value", home.Root() / "folder.value",
                                           std::filesystem::path("/dev/null"), std::filesystem::path("/dev/zero"),
                                           home.Root() / "link-to-zero.value"}) {
    const auto outcome = WithinSeconds([path] {
      std::string error;
      const bool read = ReadWholeFile(path, &error).has_value();
      return std::make_pair(read, error);
    });
    ASSERT_TRUE(outcome) << path << ": the read waits";
    EXPECT_FALSE(outcome->first) << path;
    EXPECT_EQ(outcome->second, path.string() + " is not a regular file") << path;
  }
  test::WriteFileBytes(home.Root() / "real.value", "stored bytes");
  std::filesystem::create_symlink(home.Root() / "real.value", home.Root() / "link-to-real.value");
  const auto linked = ReadWholeFile(home.Root() / "link-to-real.value");
  ASSERT_TRUE(linked);
  EXPECT_EQ(std::string(linked->begin(), linked->end()), "stored bytes");
}

std::vector<std::filesystem::path> KeptCopies(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0) copies.push_back(entry.path());
  return copies;
}

// A damaged file is kept aside once: keeping it again (a later start, the other program)
// finds the copy beside it, as the same file or as the same bytes, and adds none. A copy
// of other bytes does not count, and a pipe is kept (as a second name) without waiting.
TEST(AtomicFile, ADamagedFileIsKeptAsideOnce) {
  test::TestHome home;
  const auto file = home.Root() / "allsettings.pfd.value";
  test::WriteFileBytes(file, std::string(100, 'd'));
  const auto first = KeepDamagedFileAside(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(KeepDamagedFileAside(file), first);
  EXPECT_EQ(KeptCopies(file), std::vector{*first});

  // A copy made where no link was possible: the same bytes under another inode.
  std::filesystem::remove(*first);
  const auto copy = home.Root() / "allsettings.pfd.value.damaged-20260101-120000";
  test::WriteFileBytes(copy, std::string(100, 'd'));
  EXPECT_EQ(KeepDamagedFileAside(file), copy);
  EXPECT_EQ(KeptCopies(file).size(), 1u);

  // The same size but other bytes is another damaged file.
  test::WriteFileBytes(copy, std::string(99, 'd') + "x");
  const auto again = KeepDamagedFileAside(file);
  ASSERT_TRUE(again);
  EXPECT_NE(*again, copy);
  EXPECT_EQ(KeptCopies(file).size(), 2u);

  const auto pipe = home.Root() / "Profile2.pfd";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto keptPipe = WithinSeconds([pipe] { return KeepDamagedFileAside(pipe); });
  ASSERT_TRUE(keptPipe) << "keeping a pipe aside waits";
  ASSERT_TRUE(*keptPipe);
  EXPECT_EQ(KeepDamagedFileAside(pipe), *keptPipe);
  EXPECT_EQ(KeptCopies(pipe).size(), 1u);
}

// A damaged file that is a link onto another disk can get no second name beside the link:
// its bytes are copied, up to the cap given, once. A later keeping finds that copy (the
// file's first bytes) and adds none; other first bytes are another damaged file.
TEST(AtomicFile, ALinkOntoAnotherDiskIsCopiedAsideUpToItsCap) {
  test::TestHome home;
  const test::FolderOnAnotherDisk disk(home.Root());
  if (!disk.Path()) GTEST_SKIP() << "no other file system to link onto";
  const auto huge = *disk.Path() / "allsettings.pfd.value", file = home.Root() / "allsettings.pfd.value";
  test::WriteSparseFile(huge, "damaged head", std::uintmax_t{3} << 30);
  std::filesystem::create_symlink(huge, file);

  std::string error;
  const auto first = KeepDamagedFileAside(file, &error, 200000);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(std::filesystem::is_symlink(*first));
  EXPECT_EQ(std::filesystem::file_size(*first), 200000u);
  EXPECT_EQ(test::ReadFileBytes(*first).substr(0, 12), "damaged head");
  EXPECT_EQ(KeepDamagedFileAside(file, &error, 200000), first);
  EXPECT_EQ(KeptCopies(file).size(), 1u);

  test::WriteSparseFile(huge, "other head", std::uintmax_t{3} << 30);
  const auto second = KeepDamagedFileAside(file, &error, 200000);
  ASSERT_TRUE(second) << error;
  EXPECT_NE(*second, *first);
  EXPECT_EQ(KeptCopies(file).size(), 2u);
}

// A 1 GiB value is refused without being read: the reader never holds more than its cap.
TEST(AtomicFile, AFileBeyondTheCapIsRefusedUnread) {
  test::TestHome home;
  const auto file = home.Root() / "huge.value";
  {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);  // sparse: no disk space taken
    ::close(fd);
  }
  std::string error;
  EXPECT_FALSE(ReadWholeFile(file, &error, 200000));
  EXPECT_NE(error.find("larger than 200000"), std::string::npos) << error;
  EXPECT_FALSE(ReadWholeFile(file));  // the default cap holds too
  test::WriteFileBytes(file, std::string(200000, 'x'));
  EXPECT_EQ(ReadWholeFile(file, nullptr, 200000)->size(), 200000u);
}

// A prefix read takes the start of a file of any length and never reads past its cap; a
// shorter file gives what it has; what is not a regular file is refused without waiting.
TEST(AtomicFile, APrefixReadStopsAtItsCapWhateverTheFileHolds) {
  test::TestHome home;
  const auto file = home.Root() / "long.value";
  std::string bytes(584644 + 700000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  test::WriteFileBytes(file, bytes);

  const std::uint64_t before = test::BytesReadByThisProcess();
  const auto prefix = ReadFilePrefix(file, 584644);
  const std::uint64_t read = test::BytesReadByThisProcess() - before;
  ASSERT_TRUE(prefix);
  EXPECT_TRUE(std::string(prefix->begin(), prefix->end()) == bytes.substr(0, 584644));
  EXPECT_LT(read, 584644u + 4096u) << "only the prefix is read (the rest counts the read of /proc)";

  EXPECT_EQ(ReadFilePrefix(file, 10 * bytes.size())->size(), bytes.size());
  EXPECT_TRUE(ReadFilePrefix(file, 0)->empty());

  const auto sparse = home.Root() / "sparse.value";
  {
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);  // sparse: no disk space taken
    ::close(fd);
  }
  EXPECT_EQ(*ReadFilePrefix(sparse, 896), std::vector<std::uint8_t>(896, 0));

  std::string error;
  const auto fifo = home.Root() / "fifo.value";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadFilePrefix(fifo, 896, &error));  // returns at once: no writer is waited for
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(ReadFilePrefix(home.Root(), 896, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(ReadFilePrefix(home.Root() / "missing.value", 896, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// The temporary of a write that was cut short goes at the next start; one whose write is
// still running, and files that are not our temporaries, stay.
TEST(AtomicFile, LeftoverTemporariesGoButARunningWriteKeepsItsOwn) {
  test::TestHome home;
  const auto folder = home.Root() / "store";
  test::WriteFileBytes(folder / (std::string(kAtomicTempPrefix) + "abc123"), std::string(4096, 'x'));
  test::WriteFileBytes(folder / "Profile1.pfd.value", "value");
  test::WriteFileBytes(folder / "notes.quorv-tmp-", "not ours");

  int removedDuringWrite = -1;
  SetBeforeRenameHookForTesting([&] {
    removedDuringWrite = RemoveLeftoverTemporaries(folder);
    return true;
  });
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  EXPECT_TRUE(WriteFileAtomically(folder / "allsettings.pfd.value", bytes));
  SetBeforeRenameHookForTesting({});

  EXPECT_EQ(removedDuringWrite, 1);  // the leftover, not the running write's temporary
  EXPECT_EQ(test::ReadFileBytes(folder / "allsettings.pfd.value"), std::string("\1\2\3"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Profile1.pfd.value", "allsettings.pfd.value", "notes.quorv-tmp-"}));
}


// A save of stored data compares with the file as it is now: the same bytes cost no write
// at all, anything else is written by the atomic replace, whoever wrote the file last.
TEST(AtomicFile, ASaveOfTheBytesTheFileHoldsWritesNothing) {
  test::TestHome home;
  const auto target = home.Root() / "profile.value";
  std::vector<std::uint8_t> bytes(92440);  // two read chunks and a bit: a late difference counts
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  auto with = [&](std::size_t at, std::uint8_t value) {
    auto changed = bytes;
    changed[at] = value;
    return changed;
  };
  auto put = [&](const std::vector<std::uint8_t>& stored) { ASSERT_TRUE(WriteFileAtomically(target, stored)); };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool written;
  };
  const Case cases[] = {
      {"no file yet", [] {}, true},
      {"the same bytes", [&] { put(bytes); }, false},
      {"the last byte differs", [&] { put(with(bytes.size() - 1, bytes.back() ^ 1)); }, true},
      {"the file is longer", [&] { auto longer = bytes; longer.push_back(0); put(longer); }, true},
      {"the file is shorter", [&] { put({bytes.begin(), bytes.end() - 1}); }, true},
      {"another program stored other bytes since our last save",
       [&] { put(bytes); put(with(0, bytes[0] ^ 1)); }, true},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(target);
    c.prepare();
    const FileWriteCounters before = GetFileWriteCounters();
    ASSERT_TRUE(WriteFileIfChanged(target, bytes)) << c.what;
    const FileWriteCounters cost = GetFileWriteCounters() - before;
    EXPECT_EQ(cost.Writes, c.written ? 1u : 0u) << c.what;
    EXPECT_EQ(cost.Renames, c.written ? 1u : 0u) << c.what;
    EXPECT_EQ(cost.Fsyncs, c.written ? 2u : 0u) << c.what;  // the file, then its folder
    EXPECT_EQ(cost.Unchanged, c.written ? 0u : 1u) << c.what;
    EXPECT_FALSE(std::filesystem::is_symlink(target)) << c.what;
    EXPECT_TRUE(FileHoldsBytes(target, bytes)) << c.what;
  }
  // An empty value is stored like any other.
  std::filesystem::remove(target);
  ASSERT_TRUE(WriteFileIfChanged(target, {}));
  const FileWriteCounters before = GetFileWriteCounters();
  ASSERT_TRUE(WriteFileIfChanged(target, {}));
  EXPECT_EQ((GetFileWriteCounters() - before).Writes, 0u);
}

namespace fs = std::filesystem;

std::vector<fs::path> TemporariesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(kAtomicTempPrefix, 0) == 0) found.push_back(entry.path());
  return found;
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A store whose files may be links into other folders: a synced folder and a second disk.
struct LinkedFolders {
  test::TestHome home;
  fs::path store = home.Root() / "store", synced = home.Root() / "synced", disk = home.Root() / "disk";
  fs::path target = store / "Profile1.pfd";
  LinkedFolders() {
    for (const fs::path& folder : {store, synced, disk}) fs::create_directories(folder);
  }
  void ExpectNoTemporaries() const {
    for (const fs::path& folder : {store, synced, disk}) EXPECT_TRUE(TemporariesIn(folder).empty()) << folder;
  }
};

// Runs `check` for each case on fresh folders with the case's links planted, once with each
// way of saving: a plain write and a save that writes only what changed. It gets the way of
// saving, the case, the folders and what the link read before the save.
template <typename Case, std::size_t N, typename Check>
void SaveThroughEachLink(const Case (&cases)[N], Check check) {
  for (const auto write : {&WriteFileAtomically, &WriteFileIfChanged}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (write == &WriteFileAtomically ? ", written" : ", saved if changed"));
      LinkedFolders f;
      c.plant(f);
      check(write, c, f, fs::read_symlink(f.target));
    }
  }
}

// A save through a symbolic link (a profile linked into a synced folder or onto another
// disk) replaces the file the link names, and the link stays the same link; every link of
// a chain stays. A link naming a file not made yet makes it there. Saving the same bytes
// again through the link finds them stored and writes nothing.
TEST(AtomicFile, ASaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  struct Case {
    const char* what;
    std::function<void(LinkedFolders&)> plant;
    std::function<fs::path(const LinkedFolders&)> lands;  // the file that must hold the new bytes
  };
  const Case cases[] = {
      {"an absolute link",
       [](LinkedFolders& f) {
         test::WriteFileBytes(f.synced / "Profile1.pfd", "old");
         fs::create_symlink(f.synced / "Profile1.pfd", f.target);
       },
       [](const LinkedFolders& f) { return f.synced / "Profile1.pfd"; }},
      {"a relative link",
       [](LinkedFolders& f) {
         test::WriteFileBytes(f.synced / "Profile1.pfd", "old");
         fs::create_symlink("../synced/Profile1.pfd", f.target);
       },
       [](const LinkedFolders& f) { return f.synced / "Profile1.pfd"; }},
      {"a chain: a link to a relative link in another folder",
       [](LinkedFolders& f) {
         test::WriteFileBytes(f.disk / "kept.pfd", "old");
         fs::create_symlink("../disk/kept.pfd", f.synced / "Profile1.pfd");
         fs::create_symlink(f.synced / "Profile1.pfd", f.target);
       },
       [](const LinkedFolders& f) { return f.disk / "kept.pfd"; }},
      {"a link naming a file not made yet",
       [](LinkedFolders& f) { fs::create_symlink(f.synced / "Profile1.pfd", f.target); },
       [](const LinkedFolders& f) { return f.synced / "Profile1.pfd"; }},
  };
  const std::string bytes = "new profile bytes";
  SaveThroughEachLink(cases, [&](auto write, const Case& c, LinkedFolders& f, const fs::path& link) {
    const bool chain = fs::is_symlink(f.synced / "Profile1.pfd");
    std::string error;
    ASSERT_TRUE(write(f.target, AsBytes(bytes), &error)) << error;
    EXPECT_EQ(test::ReadFileBytes(c.lands(f)), bytes);
    ASSERT_TRUE(fs::is_symlink(f.target));
    EXPECT_EQ(fs::read_symlink(f.target), link);
    EXPECT_EQ(fs::is_symlink(f.synced / "Profile1.pfd"), chain);
    f.ExpectNoTemporaries();

    const FileWriteCounters before = GetFileWriteCounters();
    ASSERT_TRUE(WriteFileIfChanged(f.target, AsBytes(bytes)));
    EXPECT_EQ((GetFileWriteCounters() - before).Writes, 0u);
    EXPECT_EQ((GetFileWriteCounters() - before).Unchanged, 1u);
  });
}

// A link to anything but a regular file is refused as a read refuses it, at once and with
// the reason; nothing is written through it and the link stays. So is a loop of links, and
// a link into a folder that does not exist (a disk that is not mounted).
TEST(AtomicFile, ASaveThroughALinkToAnythingButARegularFileIsRefusedAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(LinkedFolders&)> plant;
    std::function<std::string(const LinkedFolders&)> reason;
  };
  const auto notRegular = [](const fs::path& what) {
    return [what](const LinkedFolders& f) {
      return f.target.string() + " is not a regular file (it links to " + (what.is_absolute() ? what : f.synced / what).string() + ")";
    };
  };
  const Case cases[] = {
      {"a link to a folder", [](LinkedFolders& f) { fs::create_symlink(f.disk, f.target); },
       [](const LinkedFolders& f) { return f.target.string() + " is not a regular file (it links to " + f.disk.string() + ")"; }},
      {"a link to a pipe",
       [](LinkedFolders& f) {
         ASSERT_EQ(::mkfifo((f.synced / "pipe").c_str(), 0600), 0);
         fs::create_symlink(f.synced / "pipe", f.target);
       },
       notRegular("pipe")},
      {"a link to a device", [](LinkedFolders& f) { fs::create_symlink("/dev/null", f.target); }, notRegular("/dev/null")},
      {"a chain ending in a pipe",
       [](LinkedFolders& f) {
         ASSERT_EQ(::mkfifo((f.synced / "pipe").c_str(), 0600), 0);
         fs::create_symlink("pipe", f.synced / "Profile1.pfd");
         fs::create_symlink(f.synced / "Profile1.pfd", f.target);
       },
       notRegular("pipe")},
      {"a loop of links",
       [](LinkedFolders& f) {
         fs::create_symlink(f.target, f.synced / "Profile1.pfd");
         fs::create_symlink(f.synced / "Profile1.pfd", f.target);
       },
       [](const LinkedFolders& f) { return "cannot write " + f.target.string() + ": " + std::strerror(ELOOP); }},
      {"a link into a folder that does not exist",
       [](LinkedFolders& f) { fs::create_symlink(f.disk / "unmounted" / "Profile1.pfd", f.target); },
       [](const LinkedFolders& f) {
         return "cannot create a file in " + (f.disk / "unmounted").string() + ": " + std::strerror(ENOENT);
       }},
  };
  SaveThroughEachLink(cases, [&](auto write, const Case& c, LinkedFolders& f, const fs::path& link) {
    const auto outcome = WithinSeconds([&] {
      std::string error;
      const bool written = write(f.target, AsBytes("new"), &error);
      return std::make_pair(written, error);
    });
    ASSERT_TRUE(outcome) << "the save waits";
    EXPECT_FALSE(outcome->first);
    EXPECT_EQ(outcome->second, c.reason(f));
    ASSERT_TRUE(fs::is_symlink(f.target));
    EXPECT_EQ(fs::read_symlink(f.target), link);
    if (fs::exists(fs::symlink_status(f.synced / "pipe"))) {
      EXPECT_EQ(fs::status(f.synced / "pipe").type(), fs::file_type::fifo);
    }
    EXPECT_TRUE(fs::is_empty(f.disk));
    f.ExpectNoTemporaries();
  });
}

// Of a damaged file reached through a link, the bytes are kept aside beside the link, once,
// and they survive the save through the link that replaces the file it names.
TEST(AtomicFile, ADamagedLinkedFileIsKeptAsideByItsBytes) {
  LinkedFolders f;
  test::WriteFileBytes(f.synced / "Profile1.pfd", "damaged");
  fs::create_symlink(f.synced / "Profile1.pfd", f.target);
  const auto kept = KeepDamagedFileAside(f.target);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->parent_path(), f.store);
  EXPECT_EQ(KeepDamagedFileAside(f.target), kept);
  ASSERT_TRUE(WriteFileAtomically(f.target, AsBytes("replaced")));
  EXPECT_FALSE(fs::is_symlink(*kept));
  EXPECT_EQ(test::ReadFileBytes(*kept), "damaged");
  EXPECT_EQ(test::ReadFileBytes(f.synced / "Profile1.pfd"), "replaced");
  EXPECT_TRUE(fs::is_symlink(f.target));
}

// A target that cannot be written is still an error, also when nothing could be compared.
TEST(AtomicFile, ASaveIntoAMissingFolderStillFails) {
  test::TestHome home;
  std::string error;
  EXPECT_FALSE(WriteFileIfChanged(home.Root() / "missing" / "x.value", std::vector<std::uint8_t>{1, 2}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quorv::platform
