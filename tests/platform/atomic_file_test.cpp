#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.h"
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

}  // namespace
}  // namespace quorv::platform
