#pragma once
// A private X server for one test: starts Xvfb on a free display number, makes sure it takes
// clients, points DISPLAY at it, and stops it again. Tests skip with a visible reason when
// Xvfb cannot start.
#include <string>
#include <sys/types.h>

namespace quorv::test {

class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Started() const { return pid_ > 0; }
  const std::string& Display() const { return display_; }
  // Why no server started: what went wrong at each try, with what Xvfb wrote.
  const std::string& Error() const { return error_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
  std::string savedDisplay_;
  bool hadDisplay_ = false;
};

// Runs a command line through /bin/sh and returns its exit status.
int RunShell(const std::string& command);

}  // namespace quorv::test
