#pragma once
// TuiThread: runs one routine of the caller on a private copy of a small buffer, away from
// the main thread, and ends. The caller never waits for the routine and learns nothing of
// its outcome.
//
// Every call gets a worker of its own, holding its own copy of the routine and of the
// buffer, so two calls that overlap (an apply started while the worker of the previous
// one still runs) never see each other's data. An exception that leaves the routine ends
// only its worker. The workers are joined when the program ends (JoinAll, called by the
// program before its libraries go away, and again at exit for safety).
#include <cstdint>
#include <functional>

namespace quorv {

// The routine: a pointer to the worker's private copy and its size in bytes.
using TThreadCallFunction = std::function<void(void* Buffer, std::uint32_t BufferSize)>;

class TuiThread {
 public:
  // With BufferSize 0 nothing happens at all. Otherwise copies BufferSize bytes of Buffer,
  // starts a worker that calls Func once with the copy, and returns at once. A Func that
  // is not assigned gives a worker that only frees its copy. A failed allocation or
  // thread start raises its exception here, on the caller's thread.
  static void ThreadCallFunction(TThreadCallFunction Func, const void* Buffer, std::uint32_t BufferSize);

  // Waits for every worker started so far.
  static void JoinAll();
  // Workers that have not ended yet.
  static int RunningCount();
};

}  // namespace quorv
