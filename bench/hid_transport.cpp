// The HID transport against the virtual mouse: the cost of one feature-report transfer
// through TuiHIDData (enumerate, open, transfer, close) next to the same transfer in a
// kept-open stretch of TuiHIDData and on a bare handle kept open, and the wake-ups of an
// idle reader thread (should be 0).
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "bench/support/bench_virtual_mouse.h"
#include "core/ui_hid_data.h"
#include "platform/folders.h"
#include "platform/hid_backend.h"
#include "platform/hid_backends_setup.h"

namespace {

using namespace quorv;

using VirtualMouse = bench::BenchVirtualMouse;

VirtualMouse& Mouse() {
  static VirtualMouse mouse;
  return mouse;
}

THIDDataParam SessionReport() {
  THIDDataParam p;
  p.UsageAndPage = {0x0001, 0xFFA0};
  p.DeviceID.assign(1, '*');  // (a one-character literal trips a false GCC 12 -Wrestrict)
  p.Data.ReportID = 2;
  p.Data.DATASIZE = 16;
  p.Data.DATAReally[0] = 11;  // command 11, argument 0
  return p;
}

void BM_FeatureTransferThroughTuiHIDData(benchmark::State& state) {
  Mouse();
  TuiHIDData hid;
  auto report = std::make_unique<THIDDataParam>(SessionReport());
  for (auto _ : state) {
    if (hid.HidFindAndSetFeatureReport(*report) != 0) state.SkipWithError("transfer failed");
  }
}
BENCHMARK(BM_FeatureTransferThroughTuiHIDData)->Unit(benchmark::kMicrosecond);

// What an Apply's session pays per report: TuiHIDData with its handles kept open. Measured
// in batches interleaved with batches that find and open the mouse each time, so the ratio
// compares samples taken moments apart.
void BM_FeatureTransferInAKeptOpenStretch(benchmark::State& state) {
  Mouse();
  TuiHIDData hid;
  auto report = std::make_unique<THIDDataParam>(SessionReport());
  constexpr int kBatch = 50;
  using Clock = std::chrono::steady_clock;
  double kept = 0, found = 0;
  std::int64_t batches = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    {
      TuiHIDData::TKeepOpen keep(hid);
      for (int i = 0; i < kBatch; ++i) {
        if (hid.HidFindAndSetFeatureReport(*report) != 0) state.SkipWithError("transfer failed");
      }
    }
    const double keptBatch = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      if (hid.HidFindAndSetFeatureReport(*report) != 0) state.SkipWithError("transfer failed");
    }
    found += std::chrono::duration<double>(Clock::now() - start).count();
    kept += keptBatch;
    state.SetIterationTime(keptBatch / kBatch);
    ++batches;
  }
  const double n = static_cast<double>(batches) * kBatch;
  state.counters["kept_us"] = 1e6 * kept / n;
  state.counters["find_and_open_us"] = 1e6 * found / n;
  state.counters["kept_vs_find_and_open"] = found > 0 ? kept / found : 0;
}
BENCHMARK(BM_FeatureTransferInAKeptOpenStretch)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

// The floor: the same report on a handle that stays open (no enumeration, no open).
void BM_FeatureTransferOnAnOpenHandle(benchmark::State& state) {
  Mouse();
  std::string path;
  for (const auto& info : platform::EnumerateHidInterfaces()) {
    if (info.Caps.UsagePage == 0xFFA0) path = info.Path;
  }
  platform::WinError error = 0;
  auto device = platform::OpenHidInterface(path, error);
  if (!device) return state.SkipWithError("no virtual mouse");
  auto report = std::make_unique<THIDDataParam>(SessionReport());
  for (auto _ : state) {
    if (device->SetFeature(std::span(report->Data.Buffer(), 16)) != 0) state.SkipWithError("transfer failed");
  }
}
BENCHMARK(BM_FeatureTransferOnAnOpenHandle)->Unit(benchmark::kMicrosecond);

// Context switches of every thread but the main one: an idle reader should add none.
long OtherThreadSwitches() {
  long total = 0;
  const std::string self = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    if (entry.path().filename() == self) continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return total;
}

void BM_IdleReaderWakeupsPerSecond(benchmark::State& state) {
  Mouse();
  TuiHIDData hid;
  hid.HidFindAndReadDevice({0x0001, 0xFFA0}, "*");
  if (hid.RunningReaderCount() != 1) return state.SkipWithError("no reader started");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it settle into its wait
  long switches = 0;
  double seconds = 0;
  for (auto _ : state) {
    const long before = OtherThreadSwitches();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    switches += OtherThreadSwitches() - before;
  }
  state.counters["wakeups_per_second"] = seconds > 0 ? switches / seconds : 0;
}
BENCHMARK(BM_IdleReaderWakeupsPerSecond)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  quorv::platform::SetProgramFolderForTesting(QUORV_PROGRAM_DIR);
  quorv::platform::InstallDefaultHidBackends();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
