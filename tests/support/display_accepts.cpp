/*
 * Retries XOpenDisplay every 50 ms until a connection is made or the deadline passes;
 * DisplayAccepts runs that probe and closes whatever connection it got.
 */
#include "tests/support/display_accepts.h"

#include <thread>

// Last: Xlib's macros (None, Status...) must not reach the headers above.
#include <X11/Xlib.h>

namespace quorv::test {

Display* ConnectWithin(const std::string& display, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    if (Display* connection = XOpenDisplay(display.c_str())) return connection;
    // The deadline is checked after each attempt, so a zero `within` still tries once.
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool DisplayAccepts(const std::string& display, std::chrono::milliseconds within) {
  Display* connection = ConnectWithin(display, within);
  if (connection) XCloseDisplay(connection);
  return connection != nullptr;
}

}  // namespace quorv::test
