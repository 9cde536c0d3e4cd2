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
    std::string address;
    pid_ = StartReadyServer(
        {"dbus-daemon", "--nofork", "--config-file=" + config.string(), "--print-address=3"}, address);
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
    if (pid_ > 0) quorv::bench::Stop(pid_);
    pid_ = -1;
  }

  pid_t pid_ = -1;
};

}  // namespace quorv::bench
