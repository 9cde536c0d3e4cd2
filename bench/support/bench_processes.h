#pragma once
// For benchmarks that start the real programs: a private home and runtime folder, starting
// a program quietly, ending it, and reading the one line a server prints when it is ready.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorv::bench {

// A fresh folder holding the home, the configuration and documents folders and the
// runtime folder of the programs the benchmark starts; they talk to X through xcb.
inline std::filesystem::path PrivateEnvironment() {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/quorv-bench-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  for (const char* sub : {"home", "config", "runtime", "Documents", "bus"}) fs::create_directories(root / sub);
  ::chmod((root / "runtime").c_str(), 0700);
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  return root;
}

// Starts args[0] with the benchmark's environment, its output thrown away.
inline pid_t Start(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Asks the program to end, and ends it when it has not within five seconds.
inline void Stop(pid_t pid) {
  using namespace std::chrono_literals;
  ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(5ms);
  }
}

// The first line written to `fd` within ten seconds (without its newline), then closes
// `fd`: how Xvfb tells its display number and dbus-daemon its address once they serve.
inline std::string ReadReadyLine(int fd) {
  std::string line;
  pollfd wait{fd, POLLIN, 0};
  while (::poll(&wait, 1, 10000) > 0) {
    char c;
    if (::read(fd, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  ::close(fd);
  return line;
}

// Starts a server that writes one line to descriptor 3 once it serves (Xvfb its display
// number, dbus-daemon its address), its output thrown away. `readyLine` gets that line,
// empty when none came within ten seconds.
inline pid_t StartReadyServer(const std::vector<std::string>& args, std::string& readyLine) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    readyLine.clear();
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 3);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  readyLine = ReadReadyLine(fds[0]);
  return pid;
}

}  // namespace quorv::bench
