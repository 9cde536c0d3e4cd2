// Saves in a burst: in place at once, synced once at the end, and whole whatever happens
// to the process in between.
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

TEST(DeferredFileSyncs, EachStepIsReadableAtOnceAndEveryFileAndFolderIsSyncedOnceAtTheEnd) {
  test::TestHome home;
  const fs::path one = home.Root() / "a", two = home.Root() / "b";
  fs::create_directories(one);
  fs::create_directories(two);
  const std::vector<fs::path> files = {one / "x.value", one / "y.value", two / "z.pfd"};

  const FileWriteCounters before = GetFileWriteCounters();
  BeginDeferredFileSyncs();
  for (std::uint8_t step = 1; step <= 20; ++step) {
    for (const fs::path& file : files) {
      ASSERT_TRUE(WriteFileIfChanged(file, Filled(1000, step)));
      EXPECT_EQ(ReadWholeFile(file), Filled(1000, step)) << "a reader sees each step at once";
    }
  }
  BeginDeferredFileSyncs();  // an inner burst ends without syncing
  EXPECT_TRUE(EndDeferredFileSyncs().empty());
  const FileWriteCounters during = GetFileWriteCounters() - before;
  EXPECT_EQ(during.Renames, 60u);
  EXPECT_EQ(during.Fsyncs, 0u);

  EXPECT_TRUE(EndDeferredFileSyncs().empty());
  const FileWriteCounters all = GetFileWriteCounters() - before;
  EXPECT_EQ(all.Fsyncs, 3u + 2u);  // three files, two folders
  EXPECT_FALSE(FileSyncsDeferred());
  for (const fs::path& file : files) EXPECT_EQ(ReadWholeFile(file), Filled(1000, 20));

  // Without a burst each save syncs its file and folder, as always.
  const FileWriteCounters alone = GetFileWriteCounters();
  ASSERT_TRUE(WriteFileIfChanged(files[0], Filled(1000, 21)));
  EXPECT_EQ((GetFileWriteCounters() - alone).Fsyncs, 2u);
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

// A program killed in the middle of a burst leaves every file as it was or as one of the
// steps wrote it, whole: never empty, short or mixed.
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
      BeginDeferredFileSyncs();  // never ended: the kill comes first
      for (std::uint8_t step = 1;; step = static_cast<std::uint8_t>(step % 250 + 1)) {
        for (const fs::path& file : files) {
          if (!WriteFileIfChanged(file, Filled(kSize, step))) ::_exit(2);
        }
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
