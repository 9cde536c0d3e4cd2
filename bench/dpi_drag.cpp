// A 20-step mouse drag along a linked CPI track bar of the main window. Every step of the
// bar (each change of its value) copies the CPI table into the four other profiles; the
// steps are kept in memory and each file they changed is written once when the drag ends.
// What a drag costs the disk comes from the platform's own counters and from the files
// themselves: files written beside the files changed (both 8: the registry value and the
// file of each other profile), fsyncs beside the files and folders changed (at most one
// each), the bytes written, and the time spent in the store beside the time of a step.
// Each drag goes the other way from the last, so every step really changes the table.
//
// Runs offscreen in a private home:
//   build/bench/bench_dpi_drag
#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_track_bar.h"
#include "config/main_window/main_form.h"
#include "core/tdm.h"
#include "platform/atomic_file.h"

namespace {

using namespace quorv;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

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

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Every regular file of the store with what tells a replaced file from the one before.
std::map<fs::path, std::pair<ino_t, std::int64_t>> StoreFiles() {
  std::map<fs::path, std::pair<ino_t, std::int64_t>> files;
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(std::getenv(variable), ec)) {
      struct stat st {};
      if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      files[entry.path()] = {st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    }
  }
  return files;
}

std::set<fs::path> ReplacedSince(const std::map<fs::path, std::pair<ino_t, std::int64_t>>& before) {
  std::set<fs::path> replaced;
  for (const auto& [path, identity] : StoreFiles()) {
    const auto old = before.find(path);
    if (old == before.end() || old->second != identity) replaced.insert(path);
  }
  return replaced;
}

constexpr int kStepsPerDrag = 20;

void BM_LinkedCPITrackBarDrag(benchmark::State& state) {
  TDM dm(QUORV_PROGRAM_DIR);
  TQUORVCFGMAIN window(dm);
  window.StartMonitorProgram = [](std::string_view) { return true; };  // no monitor behind the benchmark
  window.show();
  const QPoint tab = window.BtnCPI->rect().center();
  SendMouse(window.BtnCPI, QEvent::MouseButtonPress, tab, Qt::LeftButton, Qt::LeftButton);
  SendMouse(window.BtnCPI, QEvent::MouseButtonRelease, tab, Qt::LeftButton, Qt::NoButton);
  TSkinTrackBar* track = window.TrackCPIX[0];
  if (!window.CheckCPI[0]->isChecked()) state.SkipWithError("level 1 is not linked");

  int steps = 0;
  QObject::connect(track, &QAbstractSlider::valueChanged, [&steps] { ++steps; });
  const int x = track->width() / 2;
  int y = track->height() - 40;
  bool up = true;
  double seconds = 0;
  double replaced = 0, folders = 0;
  platform::FileWriteCounters disk;
  for (auto _ : state) {
    state.PauseTiming();
    const auto files = StoreFiles();
    state.ResumeTiming();
    const platform::FileWriteCounters before = platform::GetFileWriteCounters();
    const auto start = Clock::now();
    SendMouse(track, QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
    // Pixel by pixel until the bar has taken its steps (a step is 50 CPI, a few pixels).
    for (const int first = steps; steps - first < kStepsPerDrag && y > 0 && y < track->height();) {
      y += up ? -1 : 1;
      SendMouse(track, QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::LeftButton);
    }
    SendMouse(track, QEvent::MouseButtonRelease, {x, y}, Qt::LeftButton, Qt::NoButton);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const platform::FileWriteCounters cost = platform::GetFileWriteCounters() - before;
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    disk.Writes += cost.Writes;
    disk.Renames += cost.Renames;
    disk.Fsyncs += cost.Fsyncs;
    disk.Unchanged += cost.Unchanged;
    disk.Nanoseconds += cost.Nanoseconds;
    disk.Bytes += cost.Bytes;
    state.PauseTiming();
    const std::set<fs::path> changed = ReplacedSince(files);
    std::set<fs::path> changedFolders;
    for (const fs::path& file : changed) changedFolders.insert(file.parent_path());
    replaced += static_cast<double>(changed.size());
    folders += static_cast<double>(changedFolders.size());
    state.ResumeTiming();
    up = !up;
  }
  const double drags = static_cast<double>(state.iterations());
  const double perStep = steps > 0 ? 1.0 / steps : 0;
  state.counters["steps_per_drag"] = steps / drags;
  // Written once when the drag ends: as many files as it changed, no more.
  state.counters["files_written_per_drag"] = static_cast<double>(disk.Writes) / drags;
  state.counters["files_changed_per_drag"] = replaced / drags;
  state.counters["renames_per_drag"] = static_cast<double>(disk.Renames) / drags;
  state.counters["unchanged_saves_per_drag"] = static_cast<double>(disk.Unchanged) / drags;
  state.counters["bytes_written_per_drag"] = static_cast<double>(disk.Bytes) / drags;
  // The disk is waited for at most once per file and once per folder the drag changed.
  state.counters["fsyncs_per_drag"] = static_cast<double>(disk.Fsyncs) / drags;
  state.counters["folders_changed_per_drag"] = folders / drags;
  state.counters["fsyncs_per_file_and_folder"] =
      replaced + folders > 0 ? static_cast<double>(disk.Fsyncs) / (replaced + folders) : 0;
  state.counters["store_ms_per_step"] = static_cast<double>(disk.Nanoseconds) / 1e6 * perStep;
  state.counters["ms_per_step"] = 1000 * seconds * perStep;
}
BENCHMARK(BM_LinkedCPITrackBarDrag)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = PrivateEnvironment();
  int result = 0;
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return result;
}
