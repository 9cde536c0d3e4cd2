// The monitor's short session with the mouse (start, the current CPI level's read, end: four
// feature reports), which the configuration program asks for after every Apply, against the
// virtual mouse. The session should find and open the mouse once, however many reports it
// sends.
//
// - BM_MonitorLevelSession: the monitor's window in this process. Per session, the device
//   searches and opens the platform counts, and the time its four reports take (the
//   session's 10 ms pause left out); beside it, in the same run, the same four reports each
//   found and opened afresh, for the ratio.
// - BM_MonitorProgramSessionUnderStrace: the real QUORVMON under `strace -f`, sent the
//   message an Apply sends (WM_PROFILE_CHANGED) a number of times. Per message, the scans of
//   the virtual mouse's folder and of /sys/class/hidraw, and the connects to the virtual
//   mouse's sockets, as the system sees them. Skipped where strace is missing or may not
//   trace.
//
// Runs in a private home and runtime folder; start it from the build tree:
//   build/bench/bench_monitor_session
#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/support/bench_processes.h"
#include "bench/support/bench_virtual_mouse.h"
#include "core/device_commands.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "core/ui_hid_data.h"
#include "monitor/monitor_main_window.h"
#include "monitor/tray_icon.h"
#include "platform/hid_backend.h"
#include "platform/hid_backends_setup.h"
#include "platform/virtual_hid_protocol.h"
#include "platform/window_messages.h"

namespace {

using namespace quorv;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class SilentTray : public TTrayIcon {
 public:
  void SetIcon(const QIcon& icon) override { icon_ = icon; }
  QIcon Icon() const override { return icon_; }
  void SetHint(const QString& hint) override { hint_ = hint; }
  QString Hint() const override { return hint_; }
  void SetMenu(QMenu*) override {}
  void SetVisible(bool) override {}
  bool InNotificationArea() const override { return false; }

 private:
  QIcon icon_;
  QString hint_;
};

bench::BenchVirtualMouse& Mouse() {
  static bench::BenchVirtualMouse mouse;
  return mouse;
}

// The session's four reports, each finding and opening the mouse afresh, with the session's
// pause between start and read left out of the time as it is in the monitor's.
double UnkeptSessionSeconds(TuiHIDData& hid) {
  std::int32_t level = 0;
  auto start = Clock::now();
  SendSessionCommand(hid, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::this_thread::sleep_for(10ms);
  start = Clock::now();
  ReadCurrentCPIIndex(hid, 0, level);
  SendSessionCommand(hid, 1);
  return seconds + std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MonitorLevelSession(benchmark::State& state) {
  Mouse();
  platform::InstallDefaultHidBackends();
  TDM dm(QUORV_PROGRAM_DIR);
  TQUORVMONMAIN::TParts parts;
  parts.Tray = std::make_unique<SilentTray>();
  parts.MicrophoneMute = [] {};
  // The core's commands, timed: the session's pause and what the event loop runs in it are
  // not the mouse's cost.
  double inDevice = 0;
  const auto timed = [&inDevice](const std::function<platform::WinError()>& command) {
    const auto start = Clock::now();
    const platform::WinError result = command();
    inDevice += std::chrono::duration<double>(Clock::now() - start).count();
    return result;
  };
  parts.Device.SendSessionCommand = [&](TuiHIDData& hid, std::uint8_t phase) {
    return timed([&] { return SendSessionCommand(hid, phase); });
  };
  parts.Device.ReadCurrentCPIIndex = [&](TuiHIDData& hid, std::int32_t profile, std::int32_t& level) {
    return timed([&] { return ReadCurrentCPIIndex(hid, profile, level); });
  };
  TQUORVMONMAIN window(dm, std::move(parts));
  // The start's own check (about 3 s after the window is made) runs before the measurement,
  // not inside one of its sessions' pauses.
  bool checked = false;
  window.OnDeviceChecked = [&] { checked = true; };
  const auto deadline = Clock::now() + 15s;
  while (!checked && Clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(5ms);
  }
  if (!checked) {
    state.SkipWithError("the monitor did not find the virtual mouse");
    return;
  }
  TuiHIDData bare;

  platform::HidAccessCounters total;
  double session = 0, device = 0, unkept = 0;
  for (auto _ : state) {
    const double unkeptBefore = UnkeptSessionSeconds(bare);
    const auto before = platform::GetHidAccessCounters();
    inDevice = 0;
    const auto start = Clock::now();
    window.RefreshCurrentCpiIndex();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const auto cost = platform::GetHidAccessCounters() - before;
    const double unkeptAfter = UnkeptSessionSeconds(bare);
    state.SetIterationTime(inDevice);
    total.Enumerations += cost.Enumerations;
    total.Opens += cost.Opens;
    session += elapsed;
    device += inDevice;
    unkept += (unkeptBefore + unkeptAfter) / 2;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["device_searches"] = static_cast<double>(total.Enumerations) / n;
  state.counters["device_opens"] = static_cast<double>(total.Opens) / n;
  state.counters["session_ms"] = 1000 * session / n;
  state.counters["reports_ms"] = 1000 * device / n;
  state.counters["unkept_reports_ms"] = 1000 * unkept / n;
  state.counters["reports_vs_unkept"] = device / unkept;
}
BENCHMARK(BM_MonitorLevelSession)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

std::string ReadFrom(const fs::path& file, std::streamoff offset) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(offset);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first child of `pid` (the program strace started), or -1.
pid_t FirstChild(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = -1;
  return in >> child ? child : -1;
}

struct SyscallCounts {
  int FolderScans = 0;
  int HidrawScans = 0;
  int DeviceConnects = 0;
};

// Lines of `strace -f -y`, where a descriptor shows its path as <path>. A scan of a folder is
// one getdents64 that returns entries (the one returning 0 only ends the listing); an open
// of a virtual collection connects to its socket in the folder.
SyscallCounts CountSyscalls(const std::string& log, const std::string& folder) {
  SyscallCounts counts;
  const auto listed = [](const std::string& line, const std::string& path) {
    return line.find("getdents64(") != std::string::npos && line.find("<" + path + ">") != std::string::npos &&
           line.size() >= 4 && line.compare(line.size() - 4, 4, " = 0") != 0;
  };
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (listed(line, folder))
      ++counts.FolderScans;
    else if (listed(line, "/sys/class/hidraw"))
      ++counts.HidrawScans;
    else if (line.find("connect(") != std::string::npos && line.find("sun_path=\"" + folder + "/") != std::string::npos)
      ++counts.DeviceConnects;
  }
  return counts;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

void BM_MonitorProgramSessionUnderStrace(benchmark::State& state) {
  Mouse();
  const auto folder = platform::vhid::PublishFolder();
  if (!folder) {
    state.SkipWithError("no runtime folder for the virtual mouse");
    return;
  }
  if (std::system("/usr/bin/strace -qq -e trace=none true >/dev/null 2>&1") != 0) {
    state.SkipWithError("strace is missing or may not trace here");
    return;
  }
  const fs::path log = fs::temp_directory_path() / ("quorvmon-strace-" + std::to_string(::getpid()) + ".log");
  const std::string monitorProgram = (fs::path(QUORV_PROGRAM_DIR) / "QUORVMON").string();
  const pid_t tracer = bench::Start({"/usr/bin/strace", "-f", "-qq", "-y", "-e", "trace=openat,connect,getdents64", "-o",
                                     log.string(), monitorProgram});
  pid_t monitor = -1;
  // The monitor ends on SIGTERM and strace with it; strace is ended only when it does not.
  const auto stop = [&] {
    if (monitor > 0) {
      ::kill(monitor, SIGTERM);
      if (WaitUntil([&] { return ::waitpid(tracer, nullptr, WNOHANG) != 0; }, 5s)) return;
    }
    bench::Stop(tracer);
  };
  // Served once its start's check has read the level: the driver then holds the table.
  const std::string driverCommand = (fs::path(QUORV_PROGRAM_DIR) / "virtual-mouse").string() + " driver";
  const bool served = WaitUntil(
      [&] {
        std::string out;
        if (FILE* pipe = ::popen(driverCommand.c_str(), "r")) {
          char chunk[64] = {};
          if (std::fgets(chunk, sizeof chunk, pipe)) out = chunk;
          ::pclose(pipe);
        }
        return out.rfind("cpi-unit 99 14 01", 0) == 0;
      },
      30s);
  monitor = FirstChild(tracer);
  if (!served || monitor <= 0) {
    state.SkipWithError("QUORVMON did not serve the virtual mouse under strace");
    stop();
    return;
  }
  std::this_thread::sleep_for(1s);  // let the start settle

  constexpr int kMessages = 10;
  SyscallCounts total;
  int sessions = 0;
  for (auto _ : state) {
    const std::streamoff mark = static_cast<std::streamoff>(fs::file_size(log));
    const auto start = Clock::now();
    // What the configuration program sends at the end of an Apply; answered once handled.
    for (int i = 0; i < kMessages; ++i) platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 2, 0);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() / kMessages);
    std::this_thread::sleep_for(200ms);  // strace writes its log as the calls return
    const SyscallCounts counts = CountSyscalls(ReadFrom(log, mark), folder->string());
    total.FolderScans += counts.FolderScans;
    total.HidrawScans += counts.HidrawScans;
    total.DeviceConnects += counts.DeviceConnects;
    sessions += kMessages;
  }
  state.counters["runtime_folder_scans_per_apply"] = static_cast<double>(total.FolderScans) / sessions;
  state.counters["hidraw_scans_per_apply"] = static_cast<double>(total.HidrawScans) / sessions;
  state.counters["device_connects_per_apply"] = static_cast<double>(total.DeviceConnects) / sessions;
  stop();
  std::error_code ignored;
  fs::remove(log, ignored);
}
BENCHMARK(BM_MonitorProgramSessionUnderStrace)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The monitor's window is made in this process, QUORVMON beside it; nothing is shown.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
