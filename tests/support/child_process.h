#pragma once
// A program a test starts and owns: started with the test's environment, ended by its
// process id (SIGTERM, then SIGKILL) when the test is done with it.
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorv::test {

class ChildProcess {
 public:
  // argv[0] is the program's path. Output goes to `logFile` when given, else is dropped.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::string& logFile = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // Waits for the end; the exit status (128 + signal), nullopt when still running.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // Sends the signal and waits for the end (SIGKILL after the timeout).
  std::optional<int> Stop(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Polls `condition` every 10 ms (running Qt's events in between when a QCoreApplication
// exists) until it holds or the timeout passes; whether it held.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout);
void PumpEvents(std::chrono::milliseconds duration);

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    PumpEvents(std::chrono::milliseconds(10));
  }
  return true;
}

std::string ReadTextFile(const std::string& path);
// The end of a log a helper program wrote (at most `limit` bytes), for a failure message.
std::string LogTail(const std::string& path, std::size_t limit = 600);

}  // namespace quorv::test
