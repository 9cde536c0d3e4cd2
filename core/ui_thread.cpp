#include "core/ui_thread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorv {
namespace {

struct Worker {
  std::thread Thread;
  std::atomic<bool> Finished{false};
};

// The workers not yet joined. Finished ones are joined by the next call, so the list
// stays short in a long run; the rest at JoinAll or at exit.
class WorkerList {
 public:
  ~WorkerList() { JoinAll(); }

  void Start(TThreadCallFunction func, std::vector<std::uint8_t> copy) {
    std::lock_guard lock(mutex_);
    ReapFinished();
    auto worker = std::make_shared<Worker>();
    worker->Thread = std::thread([worker, func = std::move(func), copy = std::move(copy)]() mutable {
      Run(func, copy);
      copy.clear();
      copy.shrink_to_fit();  // the copy is freed as soon as the routine is done
      worker->Finished = true;
    });
    workers_.push_back(std::move(worker));
  }

  void JoinAll() {
    std::list<std::shared_ptr<Worker>> all;
    {
      std::lock_guard lock(mutex_);
      all.swap(workers_);
    }
    for (auto& worker : all) {
      if (worker->Thread.joinable() && worker->Thread.get_id() != std::this_thread::get_id()) worker->Thread.join();
    }
  }

  int Running() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(workers_.begin(), workers_.end(),
                                          [](const auto& w) { return !w->Finished.load(); }));
  }

 private:
  static void Run(TThreadCallFunction& func, std::vector<std::uint8_t>& copy) {
    if (!func) return;
    try {
      func(copy.data(), static_cast<std::uint32_t>(copy.size()));
    } catch (...) {
      // The routine's failure ends its worker only; nobody is waiting for an answer.
    }
  }

  void ReapFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if ((*it)->Finished) {
        (*it)->Thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex_;
  std::list<std::shared_ptr<Worker>> workers_;
};

WorkerList& Workers() {
  static WorkerList list;
  return list;
}

}  // namespace

void TuiThread::ThreadCallFunction(TThreadCallFunction Func, const void* Buffer, std::uint32_t BufferSize) {
  if (BufferSize == 0) return;
  std::vector<std::uint8_t> copy(BufferSize);
  std::memcpy(copy.data(), Buffer, BufferSize);
  Workers().Start(std::move(Func), std::move(copy));
}

void TuiThread::JoinAll() { Workers().JoinAll(); }

int TuiThread::RunningCount() { return Workers().Running(); }

}  // namespace quorv
