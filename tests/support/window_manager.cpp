#include "tests/support/window_manager.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/xvfb_server.h"

namespace quorv::test {
namespace {

// The manager owns the screen once it holds the _NET_SUPPORTING_WM_CHECK window on the root.
bool ManagerOwnsScreen() {
  return RunShell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0;
}

}  // namespace

WindowManager::WindowManager() {
  if (std::getenv("DISPLAY") == nullptr) {
    error_ = "no X display to manage";
    return;
  }
  // A private config folder: the manager must not read the real home's settings, and its
  // default configuration (focus follows click, windows placed by the manager) is what we test.
  char pattern[] = "/tmp/quorv-openbox-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error_ = "cannot make a folder for the window manager";
    return;
  }
  configFolder_ = pattern;
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", configFolder_.c_str(), 1);
    setenv("XDG_CACHE_HOME", configFolder_.c_str(), 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    error_ = "fork failed";
    return;
  }
  for (int i = 0; i < 200; ++i) {
    if (ManagerOwnsScreen()) {
      pid_ = pid;
      return;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  error_ = "openbox did not start (is the openbox package installed?)";
}

WindowManager::~WindowManager() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!configFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(configFolder_, ignored);
  }
}

}  // namespace quorv::test
