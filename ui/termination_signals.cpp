/*
 * Turns SIGTERM and SIGINT into main-thread events through a pipe: the handler writes one byte to
 * it, and a notifier on its read end empties it and calls `arrived` from the event loop. The pipe
 * is made once and shared by later calls.
 */
#include "ui/termination_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quorv {
namespace {

int gSignalPipe[2] = {-1, -1};

void SignalArrived(int) {
  // Runs between any two instructions of the interrupted code: leave its errno as it was.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(gSignalPipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

std::unique_ptr<QSocketNotifier> InstallTerminationSignals(std::function<void()> arrived) {
  // Non-blocking, so a full pipe never stalls the handler and the drain loop ends once the pipe is
  // empty.
  if (gSignalPipe[0] < 0 && ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  struct sigaction action {};
  action.sa_handler = SignalArrived;
  sigemptyset(&action.sa_mask);
  // Calls of the interrupted code go on after the handler instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  auto notifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [arrived = std::move(arrived)] {
    char drained[16];
    // Every byte is read before `arrived` runs, so several signals that arrive together lead to
    // one call.
    while (::read(gSignalPipe[0], drained, sizeof drained) > 0) {
    }
    arrived();
  });
  return notifier;
}

}  // namespace quorv
