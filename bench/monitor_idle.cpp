// An idle QUORVMON with the virtual mouse plugged in: its CPU time and wake-ups per second
// over 10 s, and its resident memory. The monitor should have no periodic work of its own
// once the mouse is served, so the wake-ups stay near zero.
//
// Runs in a private home and runtime folder; start it from the build tree:
//   build/bench/bench_monitor_idle
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::string ProgramPath(const char* name) { return (fs::path(QUORV_PROGRAM_DIR) / name).string(); }

fs::path PrivateEnvironment() {
  char pattern[] = "/tmp/quorv-bench-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  for (const char* sub : {"home", "config", "runtime", "Documents"}) fs::create_directories(root / sub);
  ::chmod((root / "runtime").c_str(), 0700);
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return root;
}

pid_t Start(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe)) out += chunk.data();
    ::pclose(pipe);
  }
  return out;
}

// User + system CPU time of the whole process, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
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
    const long cpu0 = CpuTicks(monitor), wake0 = Wakeups(monitor);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long cpu1 = CpuTicks(monitor), wake1 = Wakeups(monitor);
    state.SetIterationTime(seconds);
    state.counters["cpu_ms_per_s"] = 1000.0 * (cpu1 - cpu0) / ::sysconf(_SC_CLK_TCK) / seconds;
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
