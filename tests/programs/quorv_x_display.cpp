// A private X server for test scripts, started and checked as the test binaries start theirs
// (tests/support/xvfb_server.h): it prints the display (":N") on a line of its own once that
// display takes clients, keeps the server until it gets SIGTERM or SIGINT, then stops it.
//
//   quorv_x_display
//
// Exit codes: 0 after a normal end, 77 when no server could be had (the reason on stderr).
#include <csignal>
#include <cstdio>

#include "tests/support/xvfb_server.h"

int main() {
  quorv::test::XvfbServer server;
  if (!server.Started()) {
    std::fprintf(stderr, "%s\n", server.Error().c_str());
    return 77;
  }
  // Blocked before the display is told, so that a stop asked at once is not lost.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  std::printf("%s\n", server.Display().c_str());
  std::fflush(stdout);
  int received = 0;
  sigwait(&stop, &received);
  return 0;
}
