#include "tests/support/window_manager.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/display_accepts.h"

// Last: Xlib's macros (None, Status...) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorv::test {
namespace {

using namespace std::chrono_literals;

// A manager started on a display that still turns clients away gives up at once ("Failed to
// open the display"): it is started again, a few times, once the display takes clients.
constexpr int kTries = 3;
constexpr auto kAcceptWithin = 5s;
constexpr auto kOwnWithin = 10s;
constexpr int kCannotRun = 127;

int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }

// The window named by `window`'s _NET_SUPPORTING_WM_CHECK, 0 for none (or no such window).
Window SupportingWindow(::Display* display, Window window) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1 && format == 32)
    named = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
  if (data) XFree(data);
  return named;
}

// A manager owns the screen once the root names its check window and that window names
// itself: a mark left by a manager that died names a window that is gone.
bool ManagerOwnsScreen(::Display* display) {
  XSync(display, False);
  const auto previous = XSetErrorHandler(IgnoreErrors);
  const Window check = SupportingWindow(display, DefaultRootWindow(display));
  const bool owned = check != 0 && SupportingWindow(display, check) == check;
  XSync(display, False);
  XSetErrorHandler(previous);
  return owned;
}

pid_t SpawnOpenbox(const std::string& configFolder, const std::string& logPath) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
  setenv("XDG_CACHE_HOME", configFolder.c_str(), 1);
  int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (log < 0) log = open("/dev/null", O_WRONLY);
  dup2(log, 1);
  dup2(log, 2);
  execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
  _exit(kCannotRun);
}

// Waits until openbox owns the screen; the failure, empty when it does.
std::string AwaitOwnership(pid_t pid, ::Display* display, bool& retry) {
  const auto deadline = std::chrono::steady_clock::now() + kOwnWithin;
  for (;;) {
    if (ManagerOwnsScreen(display)) return {};
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotRun) {
        retry = false;
        return "openbox cannot be run (is the openbox package installed?)";
      }
      return WIFEXITED(status) ? "openbox exited with status " + std::to_string(WEXITSTATUS(status))
                               : "openbox ended by signal " + std::to_string(WTERMSIG(status));
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return "openbox did not manage the screen within 10 s";
    }
    std::this_thread::sleep_for(25ms);
  }
}

}  // namespace

WindowManager::WindowManager() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr) {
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
  const std::string logPath = configFolder_ + "/openbox.log";
  std::string failures;
  for (int tried = 1; tried <= kTries; ++tried) {
    // Held while openbox starts, so the looks at the root need no connection of their own.
    ::Display* connection = ConnectWithin(display, kAcceptWithin);
    if (connection == nullptr) {
      failures += "\n  try " + std::to_string(tried) + ": the display took no client within 5 s";
      continue;
    }
    const pid_t pid = SpawnOpenbox(configFolder_, logPath);
    bool retry = pid > 0;
    const std::string failure = pid > 0 ? AwaitOwnership(pid, connection, retry) : "fork failed";
    XCloseDisplay(connection);
    if (failure.empty()) {
      pid_ = pid;
      return;
    }
    failures += "\n  try " + std::to_string(tried) + ": " + failure + "; openbox wrote: " + LogTail(logPath);
    if (!retry) break;
    std::this_thread::sleep_for(250ms * tried);
  }
  error_ = std::string("openbox did not start on ") + display + ":" + failures;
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
