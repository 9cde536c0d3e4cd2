// The worker thread: private copies, one call per worker, nothing for size 0, and an
// exception that ends only its worker.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/ui_thread.h"

namespace quorv {
namespace {

// Records each worker call as the bytes it saw and its thread id, under mutex so overlapping
// workers can append safely.
struct Seen {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::vector<std::uint8_t>> copies;
  std::vector<std::thread::id> threads;

  // When release is given, the routine spins until it becomes true. That keeps a worker running
  // while the test changes its buffer or starts more workers.
  TThreadCallFunction Recorder(std::atomic<bool>* release = nullptr) {
    return [this, release](void* buffer, std::uint32_t size) {
      while (release != nullptr && !release->load()) std::this_thread::yield();
      const auto* bytes = static_cast<const std::uint8_t*>(buffer);
      std::lock_guard lock(mutex);
      copies.emplace_back(bytes, bytes + size);
      threads.push_back(std::this_thread::get_id());
      cv.notify_all();
    };
  }
};

// Size 0 starts no worker. The 20-byte call copies the buffer before returning: the memset to 0xEE
// runs while the worker is held, yet it records 1..20 on another thread.
TEST(TuiThreadTest, SizeZeroStartsNothingAndTheCallSeesItsOwnCopyOnAnotherThread) {
  Seen seen;
  std::uint8_t buffer[20];
  for (int i = 0; i < 20; ++i) buffer[i] = static_cast<std::uint8_t>(i + 1);

  TuiThread::ThreadCallFunction(seen.Recorder(), buffer, 0);
  EXPECT_EQ(TuiThread::RunningCount(), 0);

  std::atomic<bool> release{false};
  TuiThread::ThreadCallFunction(seen.Recorder(&release), buffer, 20);
  std::memset(buffer, 0xEE, sizeof buffer);  // the caller reuses its buffer at once
  release = true;
  TuiThread::JoinAll();

  ASSERT_EQ(seen.copies.size(), 1u);
  std::vector<std::uint8_t> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = static_cast<std::uint8_t>(i + 1);
  EXPECT_EQ(seen.copies[0], expected);
  EXPECT_NE(seen.threads[0], std::this_thread::get_id());
  EXPECT_EQ(TuiThread::RunningCount(), 0);
}

// Four overlapping workers each keep their own routine and copy. The throwing worker ends only
// itself, and an empty routine calls nothing. JoinAll waits for all four before the checks.
TEST(TuiThreadTest, OverlappingCallsKeepTheirOwnRoutineAndDataAndAThrowEndsOnlyItsWorker) {
  Seen first, second;
  std::atomic<bool> release{false};
  const std::uint8_t a[4] = {1, 1, 1, 1};
  const std::uint8_t b[8] = {2, 2, 2, 2, 2, 2, 2, 2};
  TuiThread::ThreadCallFunction(first.Recorder(&release), a, sizeof a);  // still pending...
  TuiThread::ThreadCallFunction(second.Recorder(), b, sizeof b);         // ...when this one comes
  TuiThread::ThreadCallFunction([](void*, std::uint32_t) { throw std::runtime_error("worker fails"); }, a, 1);
  TuiThread::ThreadCallFunction({}, a, 1);  // no routine: the worker only frees its copy
  release = true;
  TuiThread::JoinAll();

  ASSERT_EQ(first.copies.size(), 1u);
  ASSERT_EQ(second.copies.size(), 1u);
  EXPECT_EQ(first.copies[0], std::vector<std::uint8_t>(a, a + 4));
  EXPECT_EQ(second.copies[0], std::vector<std::uint8_t>(b, b + 8));
}

}  // namespace
}  // namespace quorv
