// Saves in a batch: stored when it ends, each file flushed once before it replaces the
// stored one, and every file whole whatever happens to the process in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/deferred_file_syncs.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t value) { return std::vector<std::uint8_t>(size, value); }

std::vector<fs::path> Temporaries(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(kAtomicTempPrefix, 0) == 0) found.push_back(entry.path());
  return found;
}

// In a batch every file keeps its old bytes, whole, until the batch ends; then each is
// flushed once with its last bytes, and only when all are on the disk are they renamed
// into place, each folder synced once after.
TEST(DeferredFileSyncs, EveryFileIsFlushedOnceBeforeItReplacesTheStoredOneAndEachFolderSyncedAfter) {
  test::TestHome home;
  const fs::path one = home.Root() / "a", two = home.Root() / "b";
  fs::create_directories(one);
  fs::create_directories(two);
  const std::vector<fs::path> files = {one / "x.value", one / "y.value", two / "z.pfd"};
  for (const fs::path& file : files) ASSERT_TRUE(WriteFileAtomically(file, Filled(1000, 0)));

  const FileWriteCounters before = GetFileWriteCounters();
  BeginDeferredFileSyncs();
  for (std::uint8_t step = 1; step <= 20; ++step) {
    for (const fs::path& file : files) {
      ASSERT_TRUE(WriteFileIfChanged(file, Filled(1000, step)));
      EXPECT_EQ(ReadWholeFile(file), Filled(1000, 0)) << "replaced before its bytes are on the disk";
    }
  }
  ASSERT_TRUE(WriteFileIfChanged(files[0], Filled(1000, 20)));  // what the batch holds already: nothing
  EXPECT_EQ(Temporaries(one).size(), 2u) << "one temporary per file: the older steps are gone";
  BeginDeferredFileSyncs();  // an inner batch ends without storing
  EXPECT_TRUE(EndDeferredFileSyncs().empty());
  const FileWriteCounters during = GetFileWriteCounters() - before;
  EXPECT_EQ(during.Writes, 60u);
  EXPECT_EQ(during.Unchanged, 1u);
  EXPECT_EQ(during.Bytes, 60u * 1000u);
  EXPECT_EQ(during.Renames, 0u);
  EXPECT_EQ(during.Fsyncs, 0u);

  std::vector<std::uint64_t> fsyncsAtRenames;
  SetBeforeRenameHookForTesting([&] {
    fsyncsAtRenames.push_back((GetFileWriteCounters() - before).Fsyncs);
    return true;
  });
  EXPECT_TRUE(EndDeferredFileSyncs().empty());
  SetBeforeRenameHookForTesting({});
  EXPECT_EQ(fsyncsAtRenames, (std::vector<std::uint64_t>{3, 3, 3})) << "every file flushed before the first rename";
  const FileWriteCounters all = GetFileWriteCounters() - before;
  EXPECT_EQ(all.Renames, 3u);
  EXPECT_EQ(all.Fsyncs, 3u + 2u);  // three files, then two folders
  EXPECT_FALSE(FileSyncsDeferred());
  for (const fs::path& file : files) EXPECT_EQ(ReadWholeFile(file), Filled(1000, 20));
  EXPECT_TRUE(Temporaries(one).empty());
  EXPECT_TRUE(Temporaries(two).empty());

  // Without a batch each save syncs its file and folder, as always.
  const FileWriteCounters alone = GetFileWriteCounters();
  ASSERT_TRUE(WriteFileIfChanged(files[0], Filled(1000, 21)));
  EXPECT_EQ((GetFileWriteCounters() - alone).Fsyncs, 2u);
}

// A write made outside a batch after the batch wrote the same file is newer: the batch's
// bytes are dropped when it ends, not renamed over it, whether the write comes from
// another thread while the batch is open or from this one after the batch was handed over.
// A save of the bytes the file still holds is not taken for "unchanged" while a batch is
// to replace it.
TEST(DeferredFileSyncs, ALaterWriteOutsideTheBatchIsNeverOvertakenByIt) {
  test::TestHome home;
  const fs::path file = home.Root() / "x.value", other = home.Root() / "y.value";
  ASSERT_TRUE(WriteFileAtomically(file, Filled(10, 0)));

  BeginDeferredFileSyncs();
  ASSERT_TRUE(WriteFileIfChanged(file, Filled(10, 1)));
  std::thread([&] { ASSERT_TRUE(WriteFileIfChanged(file, Filled(10, 2))); }).join();
  EXPECT_TRUE(EndDeferredFileSyncs().empty());
  EXPECT_EQ(ReadWholeFile(file), Filled(10, 2));

  BeginDeferredFileSyncs();
  ASSERT_TRUE(WriteFileIfChanged(file, Filled(10, 3)));
  ASSERT_TRUE(WriteFileIfChanged(other, Filled(10, 3)));
  HeldFileSyncs handedOver = EndDeferredFileSyncsLater();
  const FileWriteCounters before = GetFileWriteCounters();
  ASSERT_TRUE(WriteFileIfChanged(file, Filled(10, 2)));  // what the file holds, but not what it will hold
  EXPECT_EQ((GetFileWriteCounters() - before).Writes, 1u);
  handedOver.FlushFiles();
  EXPECT_TRUE(handedOver.Sync().empty());
  EXPECT_EQ(ReadWholeFile(file), Filled(10, 2));
  EXPECT_EQ(ReadWholeFile(other), Filled(10, 3));
  EXPECT_TRUE(Temporaries(home.Root()).empty());
}

// Writes from another thread are not part of this thread's burst.
TEST(DeferredFileSyncs, OnlyTheThreadThatOpenedTheBurstWaits) {
  test::TestHome home;
  BeginDeferredFileSyncs();
  const FileWriteCounters before = GetFileWriteCounters();
  std::thread other([&] { ASSERT_TRUE(WriteFileAtomically(home.Root() / "other", Filled(10, 1))); });
  other.join();
  EXPECT_EQ((GetFileWriteCounters() - before).Fsyncs, 2u);
  EXPECT_TRUE(EndDeferredFileSyncs().empty());
  EXPECT_EQ((GetFileWriteCounters() - before).Fsyncs, 2u);
}

// A program killed anywhere in its batches (while they write, flush or rename) leaves
// every file as it was or as one of the steps wrote it, whole: never empty, short or mixed.
TEST(DeferredFileSyncs, AKillInTheMiddleOfABurstLeavesEveryFileOldOrNewAndWhole) {
  test::TestHome home;
  constexpr std::size_t kSize = 92440;  // a profile record
  std::vector<fs::path> files;
  for (int i = 0; i < 8; ++i) files.push_back(home.Root() / ("profile" + std::to_string(i) + ".value"));
  for (const fs::path& file : files) ASSERT_TRUE(WriteFileAtomically(file, Filled(kSize, 0)));

  std::mt19937 random(31);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Batches of three steps each, until the kill comes.
      for (unsigned n = 0;; ++n) {
        const auto step = static_cast<std::uint8_t>(n % 250 + 1);
        if (n % 3 == 0) BeginDeferredFileSyncs();
        for (const fs::path& file : files) {
          if (!WriteFileIfChanged(file, Filled(kSize, step))) ::_exit(2);
        }
        if (n % 3 == 2 && !EndDeferredFileSyncs().empty()) ::_exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    for (const fs::path& file : files) {
      const auto bytes = ReadWholeFile(file);
      ASSERT_TRUE(bytes.has_value());
      ASSERT_EQ(bytes->size(), kSize) << file;
      EXPECT_EQ(std::count(bytes->begin(), bytes->end(), bytes->front()), static_cast<std::ptrdiff_t>(kSize))
          << file << " mixes two steps";
    }
  }
}

}  // namespace
}  // namespace quorv::platform
