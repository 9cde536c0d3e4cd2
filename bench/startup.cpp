// Start-up of QUORV: from the exec of the program to its first top-level window mapped on a
// private Xvfb, the median of several starts on a store where nothing changed since the
// last start. Every start is paired with the start of a bare Qt window of the same size
// (this program run with --bare-window), the floor that any Qt program pays here; the two
// are measured in turns, so a busy machine slows both alike and their difference and
// ratio stay readable when the absolute numbers drift.
//
// The bare window lays out no text, so it never loads the font configuration nor looks a
// face up; a second floor, the same window with one line of text in the application's face
// (--text-window), is what any window that shows a word pays here. It is measured in the
// same turns and reported beside the first.
//
// It also counts the files of the store (registry values, profile files, macro database)
// that each measured start replaced: a start with nothing changed should replace none.
//
// Runs in a private home, runtime folder, X server and session bus; QUORVMON is started
// first, as on a desktop, so QUORV raises it instead of starting one:
//   build/bench/bench_startup
// QUORV_BENCH_STARTS sets the number of measured starts (default 15); QUORV_BENCH_PROGRAM_DIR
// measures the programs of another program folder (another build) instead of this one's.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/support/bench_display.h"
#include "bench/support/bench_processes.h"
#include "bench/support/bench_session_bus.h"
#include "core/program_constants.h"
#include "platform/window_messages.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using quorv::bench::PrivateEnvironment;
using quorv::bench::Start;
using quorv::bench::Stop;
using Clock = std::chrono::steady_clock;

constexpr const char* kBareWindowArgument = "--bare-window";
constexpr const char* kTextWindowArgument = "--text-window";

int BareWindow(int argc, char** argv, bool withText) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window.setFixedSize(801, 638);
  if (withText) (new QLabel(QStringLiteral("GAMING MOUSE CONFIG"), &window))->move(20, 20);
  window.show();
  return app.exec();
}

// Every regular file below the folders, with what tells a replaced file from the old one.
using Snapshot = std::map<fs::path, std::pair<ino_t, std::int64_t>>;

Snapshot TakeSnapshot(const std::vector<fs::path>& folders) {
  Snapshot files;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      struct stat st {};
      if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      files[entry.path()] = {st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    }
  }
  return files;
}

int ChangedFiles(const Snapshot& before, const Snapshot& after) {
  int changed = 0;
  for (const auto& [path, identity] : after) {
    const auto old = before.find(path);
    if (old == before.end() || old->second != identity) ++changed;
  }
  return changed;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One start: the milliseconds from exec to the first window mapped, or a negative value
// when no window came.
double TimeToFirstWindow(quorv::bench::MapWatcher& watcher, const std::vector<std::string>& args) {
  watcher.Drain();
  const auto start = Clock::now();
  const pid_t pid = Start(args);
  const auto mapped = watcher.WaitForFirstMap(pid, 20s);
  // The program gets a moment to finish what follows the first map (the first paint, the
  // monitor raised), so its tail does not run into the next start.
  if (mapped) std::this_thread::sleep_for(300ms);
  Stop(pid);
  return mapped ? std::chrono::duration<double, std::milli>(*mapped - start).count() : -1;
}

int Starts() {
  const char* text = std::getenv("QUORV_BENCH_STARTS");
  const int n = text ? std::atoi(text) : 15;
  return std::max(n, 1);
}

fs::path ProgramFolder() {
  const char* other = std::getenv("QUORV_BENCH_PROGRAM_DIR");
  return other && *other ? fs::path(other) : fs::path(QUORV_PROGRAM_DIR);
}

void BM_StartupToFirstWindow(benchmark::State& state) {
  const fs::path root = PrivateEnvironment();
  std::string selfPath = fs::read_symlink("/proc/self/exe").string();
  const std::string program = (ProgramFolder() / "QUORV").string();
  {
    quorv::bench::BenchXvfb xvfb;
    quorv::bench::BenchSessionBus bus(root / "bus");
    const pid_t monitor = Start({(ProgramFolder() / "QUORVMON").string()});
    const auto deadline = Clock::now() + 15s;
    while (!quorv::platform::FindWindow(quorv::MonitorWindowClassName) && Clock::now() < deadline)
      std::this_thread::sleep_for(20ms);

    quorv::bench::MapWatcher watcher;
    const std::vector<fs::path> store = {root / "config", root / "Documents"};
    // The first start builds the store; what is measured are the starts after it.
    const double first = TimeToFirstWindow(watcher, {program});
    std::vector<double> quorv, bare, text, difference;
    int replaced = 0;
    for (auto _ : state) {
      for (int i = 0; i < Starts(); ++i) {
        const double floor = TimeToFirstWindow(watcher, {selfPath, kBareWindowArgument});
        const double textFloor = TimeToFirstWindow(watcher, {selfPath, kTextWindowArgument});
        const Snapshot before = TakeSnapshot(store);
        const double ms = TimeToFirstWindow(watcher, {program});
        replaced += ChangedFiles(before, TakeSnapshot(store));
        if (ms < 0 || floor < 0 || textFloor < 0) {
          state.SkipWithError("a window did not appear");
          break;
        }
        quorv.push_back(ms);
        bare.push_back(floor);
        text.push_back(textFloor);
        difference.push_back(ms - floor);
      }
      state.SetIterationTime(Median(quorv) / 1000);
    }
    Stop(monitor);
    state.counters["first_start_ms"] = first;
    state.counters["quorv_median_ms"] = Median(quorv);
    state.counters["quorv_min_ms"] = quorv.empty() ? 0 : *std::min_element(quorv.begin(), quorv.end());
    state.counters["bare_qt_median_ms"] = Median(bare);
    state.counters["quorv_minus_bare_median_ms"] = Median(difference);
    state.counters["quorv_vs_bare"] = Median(bare) > 0 ? Median(quorv) / Median(bare) : 0;
    state.counters["text_window_median_ms"] = Median(text);
    state.counters["quorv_vs_text_window"] = Median(text) > 0 ? Median(quorv) / Median(text) : 0;
    state.counters["files_replaced_per_start"] = quorv.empty() ? 0 : double(replaced) / quorv.size();
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}
BENCHMARK(BM_StartupToFirstWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == kBareWindowArgument) return BareWindow(argc, argv, false);
  if (argc > 1 && std::string(argv[1]) == kTextWindowArgument) return BareWindow(argc, argv, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
