#pragma once
// For benchmarks that start GUI programs: a private D-Bus session bus for the whole run, as
// a desktop has one. It activates no services, so nothing else starts behind the programs'
// backs; without any bus, the D-Bus library would launch one of its own on the X display,
// which outlives the benchmark.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/bench_processes.h"

namespace quorv::bench {

class BenchSessionBus {
 public:
  explicit BenchSessionBus(const std::filesystem::path& folder) {
    const std::filesystem::path config = folder / "session-bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir="
                          << folder.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 3);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      const std::string configArg = "--config-file=" + config.string();
      execlp("dbus-daemon", "dbus-daemon", "--nofork", configArg.c_str(), "--print-address=3",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    const std::string address = ReadReadyLine(fds[0]);
    if (address.empty()) {
      Stop();
      throw std::runtime_error("dbus-daemon did not start");
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~BenchSessionBus() { Stop(); }
  BenchSessionBus(const BenchSessionBus&) = delete;
  BenchSessionBus& operator=(const BenchSessionBus&) = delete;

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
};

}  // namespace quorv::bench
