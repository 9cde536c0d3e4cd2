#pragma once
// For benchmarks that need a real X display: a private Xvfb for the whole run (DISPLAY
// points at it while it lives), and a watcher that tells when a process maps its first
// top-level window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/bench_processes.h"

namespace quorv::bench {

class BenchXvfb {
 public:
  BenchXvfb() {
    std::string number;
    // -noreset: a server that resets as its last client leaves drops one connecting just then.
    pid_ = StartReadyServer({"Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                            number);
    if (number.empty()) {
      Stop();
      throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  ~BenchXvfb() { Stop(); }
  BenchXvfb(const BenchXvfb&) = delete;
  BenchXvfb& operator=(const BenchXvfb&) = delete;

  const std::string& Display() const { return display_; }

 private:
  void Stop() {
    if (pid_ > 0) quorv::bench::Stop(pid_);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// Listens on the root window for top-level windows being mapped. Without a window manager
// a program's top-level windows are children of the root, so their MapNotify arrives here;
// the window's _NET_WM_PID tells whose it is.
class MapWatcher {
 public:
  MapWatcher() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the X display");
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, True);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
  }
  ~MapWatcher() { XCloseDisplay(display_); }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  // Forgets events of earlier runs.
  void Drain() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

  // Waits until `pid` maps a top-level window; the moment the event was read, or nothing
  // when the time is up or the process ended first.
  std::optional<std::chrono::steady_clock::time_point> WaitForFirstMap(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify && PidOf(event.xmap.window) == pid) return std::chrono::steady_clock::now();
      }
      using std::chrono::milliseconds;
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      // Ended already? Asked without reaping it: the caller still waits for it.
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
        return std::nullopt;
      pollfd wait{ConnectionNumber(display_), POLLIN, 0};
      poll(&wait, 1, static_cast<int>(std::min<long>(left.count(), 50)));
    }
  }

 private:
  long PidOf(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32) {
      pid = *reinterpret_cast<long*>(data);
    }
    if (data) XFree(data);
    return pid;
  }

  Display* display_;
  Atom pidAtom_ = None;
};

}  // namespace quorv::bench
