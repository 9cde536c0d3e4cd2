#pragma once
// A real window manager (openbox) on the test's X server, for tests whose behaviour depends on
// one: minimize and restore, focus, transient dialogs, where the manager places windows.
// Start it after XvfbServer; tests skip with a visible reason when it cannot start.
#include <string>
#include <sys/types.h>

namespace quorv::test {

class WindowManager {
 public:
  WindowManager();  // starts openbox on $DISPLAY and waits until it manages the screen
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool Started() const { return pid_ > 0; }
  // Why it did not start: the display, and at each try what openbox wrote.
  const std::string& Error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string error_;
  std::string configFolder_;
};

}  // namespace quorv::test
