/*
 * Starts a program as a child process with its output sent to a log file, and keeps its exit
 * status. Wait polls waitpid until a deadline and caches the result; Running and Stop build on
 * Wait, and the destructor stops a child still running. PumpEvents, ReadTextFile and LogTail help
 * tests wait on children and report what they wrote.
 */
#include "tests/support/child_process.h"

#include <QCoreApplication>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorv::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logFile) {
  // execv needs non-const char*, so the arguments are copied; raw points into args, which must
  // stay alive until execv.
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Without a log file the output goes to /dev/null; if open fails, the child keeps the parent's
    // output.
    const int out = ::open(logFile.empty() ? "/dev/null" : logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
    }
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  // When fork fails this is -1, and Wait and Stop then return status_ at once.
  pid_ = pid;
}

ChildProcess::~ChildProcess() { Stop(SIGTERM); }

bool ChildProcess::Running() { return !Wait(std::chrono::milliseconds(0)).has_value(); }

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // Deaths by signal are placed above 128: SIGKILL (9) gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    // With a zero timeout exactly one waitpid try is made, which Running relies on.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::optional<int> ChildProcess::Stop(int signal, std::chrono::milliseconds timeout) {
  if (status_ || pid_ <= 0) return status_;
  ::kill(pid_, signal);
  // The child gets `timeout` to end after the signal; after that SIGKILL, and up to 5 s more.
  if (auto status = Wait(timeout)) return status;
  ::kill(pid_, SIGKILL);
  return Wait(std::chrono::seconds(5));
}

void PumpEvents(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  do {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < deadline);
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LogTail(const std::string& path, std::size_t limit) {
  std::string text = ReadTextFile(path);
  // With limit 10 and a 25-character text, the last 10 characters are kept behind "...".
  if (text.size() > limit) text = "..." + text.substr(text.size() - limit);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "(it wrote nothing)" : text;
}

}  // namespace quorv::test
