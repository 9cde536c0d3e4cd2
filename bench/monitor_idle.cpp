// An idle QUORVMON with the virtual mouse plugged in: its CPU time and wake-ups per second
// over 10 s, and its resident memory. The monitor should have no periodic work of its own
// once the mouse is served, so the wake-ups stay near zero.
//
// It runs as on a desktop, connected to an X server (a private Xvfb) with a session bus,
// so whatever the X connection costs while idle is counted too. CPU time is taken from the
// scheduler's nanosecond account of every thread, so it resolves far below 1 ms/s.
//
// Runs in a private home and runtime folder; start it from the build tree:
//   build/bench/bench_monitor_idle
#include <benchmark/benchmark.h>

#include "bench/support/bench_display.h"
#include "bench/support/bench_processes.h"
#include "bench/support/bench_session_bus.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using quorv::bench::PrivateEnvironment;
using quorv::bench::Start;
using quorv::bench::Stop;

std::string ProgramPath(const char* name) { return (fs::path(QUORV_PROGRAM_DIR) / name).string(); }


std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe)) out += chunk.data();
    ::pclose(pipe);
  }
  return out;
}

// CPU time of every thread of the process, in nanoseconds (the scheduler's own account).
std::uint64_t CpuNanoseconds(pid_t pid) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    std::uint64_t onCpu = 0;
    if (in >> onCpu) total += onCpu;
  }
  return total;
}

long StatusValue(const fs::path& status, const std::string& key) {
  std::ifstream in(status);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

// Context switches of every thread: each is a wake-up of the process.
long Wakeups(pid_t pid) {
  long total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    total += StatusValue(task.path() / "status", "voluntary_ctxt_switches");
    total += StatusValue(task.path() / "status", "nonvoluntary_ctxt_switches");
  }
  return total;
}

void BM_IdleMonitorWithMouse(benchmark::State& state) {
  const fs::path root = PrivateEnvironment();
  std::optional<quorv::bench::BenchXvfb> xvfb;
  std::optional<quorv::bench::BenchSessionBus> bus;
  try {
    xvfb.emplace();
    bus.emplace(root / "bus");
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    fs::remove_all(root);
    return;
  }
  const pid_t mouse = Start({ProgramPath("virtual-mouse"), "serve"});
  std::this_thread::sleep_for(500ms);
  const pid_t monitor = Start({ProgramPath("QUORVMON")});
  const std::string driverCommand = ProgramPath("virtual-mouse") + " driver";
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (Output(driverCommand).rfind("cpi-unit 99 14 01", 0) != 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      state.SkipWithError("QUORVMON did not serve the virtual mouse");
      Stop(monitor);
      Stop(mouse);
      fs::remove_all(root);
      return;
    }
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(1s);  // let the start settle

  constexpr auto kWindow = 10s;
  for (auto _ : state) {
    const std::uint64_t cpu0 = CpuNanoseconds(monitor);
    const long wake0 = Wakeups(monitor);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const std::uint64_t cpu1 = CpuNanoseconds(monitor);
    const long wake1 = Wakeups(monitor);
    state.SetIterationTime(seconds);
    state.counters["cpu_us_per_s"] = static_cast<double>(cpu1 - cpu0) / 1000.0 / seconds;
    state.counters["start_cpu_ms"] = static_cast<double>(cpu0) / 1e6;  // what the start and serving the mouse took
    state.counters["wakeups_per_s"] = (wake1 - wake0) / seconds;
    state.counters["rss_kib"] = StatusValue("/proc/" + std::to_string(monitor) + "/status", "VmRSS");
  }
  Stop(monitor);
  Stop(mouse);
  fs::remove_all(root);
}
BENCHMARK(BM_IdleMonitorWithMouse)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
