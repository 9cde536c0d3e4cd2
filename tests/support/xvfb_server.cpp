#include "tests/support/xvfb_server.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/display_accepts.h"

namespace quorv::test {
namespace {

using namespace std::chrono_literals;

// Many tests start servers at once, and a machine that is busy with them turns a fresh
// server's first clients away now and then: a few tries, each a little apart, hide that.
constexpr int kTries = 3;
constexpr auto kAnnounceWithin = 10s;
constexpr auto kAcceptWithin = 5s;
constexpr int kCannotRun = 127;

struct Attempt {
  pid_t pid = -1;
  std::string display;
  std::string failure;  // empty when the display takes clients
  bool retry = true;
};

pid_t SpawnXvfb(int announceFd, int logFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);  // a caller that blocks SIGTERM must still stop it
  prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies leaves no server behind
  // stderr first: the log may sit on descriptor 3 itself. The pipe end is close-on-exec, which
  // dup2 clears, unless it is descriptor 3 already.
  dup2(logFd >= 0 ? logFd : open("/dev/null", O_WRONLY), 2);
  if (announceFd == 3) fcntl(3, F_SETFD, 0);
  else dup2(announceFd, 3);
  // -noreset: without it the server resets when its last client leaves and drops a client
  // that is connecting just then, as a window manager started beside a short-lived probe.
  execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "+extension", "RECORD", "+extension", "XTEST", static_cast<char*>(nullptr));
  _exit(kCannotRun);
}

// Xvfb writes its display number to the descriptor once it listens.
std::string ReadAnnouncedNumber(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kAnnounceWithin;
  std::string number;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    char c;
    if (left <= 0ms || poll(&p, 1, static_cast<int>(left.count())) <= 0 || read(fd, &c, 1) != 1 || c == '\n')
      return number;
    number += c;
  }
}

void Stop(pid_t pid, int signal, int* status = nullptr) {
  kill(pid, signal);
  waitpid(pid, status, 0);
}

Attempt StartOnce(int logFd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {-1, {}, "pipe failed", false};
  const pid_t pid = SpawnXvfb(fds[1], logFd);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return {-1, {}, "fork failed", false};
  }
  const std::string number = ReadAnnouncedNumber(fds[0]);
  close(fds[0]);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    int status = 0;
    Stop(pid, SIGKILL, &status);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotRun)
      return {-1, {}, "Xvfb cannot be run (is the xvfb package installed?)", false};
    return {-1, {}, "Xvfb announced no display within 10 s" + (number.empty() ? "" : " (but \"" + number + "\")")};
  }
  const std::string display = ":" + number;
  if (!DisplayAccepts(display, kAcceptWithin)) {
    Stop(pid, SIGKILL);
    return {-1, display, "Xvfb announced " + display + ", which took no client within 5 s"};
  }
  return {pid, display, {}};
}

}  // namespace

XvfbServer::XvfbServer() {
  std::string failures;
  for (int tried = 1; tried <= kTries; ++tried) {
    char logPath[] = "/tmp/quorv-xvfb-XXXXXX";
    const int logFd = mkostemp(logPath, O_CLOEXEC);
    const Attempt attempt = StartOnce(logFd);
    if (logFd >= 0) close(logFd);
    if (attempt.pid > 0) {
      unlink(logPath);
      pid_ = attempt.pid;
      display_ = attempt.display;
      if (const char* old = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        savedDisplay_ = old;
      }
      setenv("DISPLAY", display_.c_str(), 1);
      return;
    }
    failures += "\n  try " + std::to_string(tried) + ": " + attempt.failure + "; Xvfb wrote: " + LogTail(logPath);
    unlink(logPath);
    if (!attempt.retry) break;
    std::this_thread::sleep_for(250ms * tried);
  }
  error_ = "Xvfb gave no display that takes clients:" + failures;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) Stop(pid_, SIGTERM);
  if (hadDisplay_) setenv("DISPLAY", savedDisplay_.c_str(), 1);
  else unsetenv("DISPLAY");
}

int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quorv::test
