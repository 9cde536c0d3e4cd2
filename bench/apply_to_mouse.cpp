// A full apply of five changed profiles (and their macros) against the virtual mouse. The
// apply is paced on purpose (100 ms pauses around each profile), so what is measured is
// the time beyond those pauses as designed (600 ms): a pause that lasts longer than meant,
// as the first one does when the saves' syncs overrun it, counts against the apply. That
// time is split into the saves to the store (the platform's own count of time spent writing
// and comparing files) and the rest, which is the feature-report transfers, the encoding
// around them and any pause overrun. Each apply is measured between two batches of bare
// transfers through the same component, each finding and opening the mouse afresh, so the
// ratio of a transfer inside the apply to a bare one compares samples taken moments apart,
// not a baseline taken once at the start of the run. The device searches and opens of each
// apply are counted too: one of each, the session keeps the mouse open.
//
// Every profile really changes before each apply (its pointer speed flips), so the saves
// write what the apply stores: each changed record once, with its fsyncs.
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/support/bench_virtual_mouse.h"
#include "config/apply_to_mouse.h"
#include "core/device_commands.h"
#include "core/records.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_hid_data.h"
#include "core/ui_macro_set_class.h"
#include "core/ui_thread.h"
#include "platform/atomic_file.h"
#include "platform/hid_backend.h"
#include "platform/hid_backends_setup.h"

namespace {

using namespace quorv;
using Clock = std::chrono::steady_clock;

using VirtualMouse = bench::BenchVirtualMouse;

class BenchWindow : public TApplyWindow {
 public:
  TWindowsMouseSettings WindowsMouseSettings() override { return {10, 3, 0, {0, 0}}; }
  void ClearSettingsChanged() override {}
  void StartProgress() override {}
  void PumpMessages() override { QCoreApplication::processEvents(); }
  int ShowMessage(const std::string&, const std::string& text, const std::string&) override {
    throw std::runtime_error("apply failed: " + text);
  }
};

// Every profile gets a macro on button 2, so the macro blocks go out too.
void UseMacrosEverywhere(TDM& dm, TuiMacroSetClass& macros) {
  macros.LoadMacrosetDB(dm.GetPersonalDocumentMacroDatabasePath());
  macros.CreateNewMacroSet("DefaultMacroSet");
  for (int m = 0; m < kProfileCount; ++m) macros.CreateNewMacro("Macro" + std::to_string(m + 1));
  auto record = std::make_unique<TMouseProfileInfo>();
  for (int p = 0; p < kProfileCount; ++p) {
    dm.ReadProfileInfo(*record, p);
    TBUTTONFUNCINFO& button = record->ConfigInfo.ButtonFuncInfo[1];
    button.FunctionGroup = fgMacro;
    button.FunctionCode = 17;
    button.MacroKeyInfo = macros.CurrentMacroClass().GetMacroKeyItem(p);
    button.MacroKeyInfo.nMacroIndex = static_cast<std::uint16_t>(p);
    dm.SaveBackToProfileInfo(*record, p);
  }
}

double BareTransferSeconds(TuiHIDData& hid) {
  constexpr int kCount = 20;
  const auto start = Clock::now();
  for (int i = 0; i < kCount; ++i) WriteDeviceWord(hid, static_cast<std::uint16_t>(i), 60000);
  return std::chrono::duration<double>(Clock::now() - start).count() / kCount;
}

// A real edit of every profile: the pointer speed flips between 10 and 11.
void ChangeEveryProfile(TDM& dm) {
  auto record = std::make_unique<TMouseProfileInfo>();
  for (int p = 0; p < kProfileCount; ++p) {
    if (p == dm.ProfileIndex()) continue;
    dm.ReadProfileInfo(*record, p);
    record->ConfigInfo.PointerSpeed = record->ConfigInfo.PointerSpeed == 10 ? 11 : 10;
    dm.SaveBackToProfileInfo(*record, p);
    dm.SetProfileChanged(p, true);
  }
  auto& speed = dm.FCurrentProfileInfo.ConfigInfo.PointerSpeed;
  speed = speed == 10 ? 11 : 10;
  dm.SetProfileChanged(dm.ProfileIndex(), true);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_FullApplyOfFiveChangedProfiles(benchmark::State& state) {
  static VirtualMouse mouse;
  platform::InstallMouseSettings(std::make_shared<platform::RecordingMouseSettings>());  // the desktop stays as it is
  platform::InstallDefaultHidBackends();
  TDM dm(QUORV_PROGRAM_DIR);
  TuiHIDData hid;
  TuiMacroSetClass macros;
  UseMacrosEverywhere(dm, macros);
  BenchWindow window;
  TApplyToMouse apply(dm, hid, macros, window);

  double total = 0, designed = 0, paused = 0, saving = 0, transferring = 0;
  int transfers = 0;
  platform::FileWriteCounters disk;
  platform::HidAccessCounters searches;
  std::vector<double> perReport, perTransfer, bare, ratio;
  for (auto _ : state) {
    ChangeEveryProfile(dm);
    const double bareBefore = BareTransferSeconds(hid);
    const platform::FileWriteCounters before = platform::GetFileWriteCounters();
    const platform::HidAccessCounters searchedBefore = platform::GetHidAccessCounters();
    const auto start = Clock::now();
    if (apply.Apply() != TApplyResult::Applied) state.SkipWithError("apply did not run through");
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const platform::HidAccessCounters searched = platform::GetHidAccessCounters() - searchedBefore;
    const platform::FileWriteCounters cost = platform::GetFileWriteCounters() - before;
    const double bareAfter = BareTransferSeconds(hid);

    const double designedPauses = std::chrono::duration<double>(apply.Statistics().DesignedPauses).count();
    const double pause = std::chrono::duration<double>(apply.Statistics().Paused).count();
    const double overhead = elapsed - designedPauses;
    const double save = static_cast<double>(cost.Nanoseconds) / 1e9;
    const double transfer = overhead - save;
    const int count = apply.Statistics().Transfers;
    state.SetIterationTime(overhead);
    total += elapsed;
    designed += designedPauses;
    paused += pause;
    saving += save;
    transferring += transfer;
    transfers += count;
    disk.Writes += cost.Writes;
    disk.Fsyncs += cost.Fsyncs;
    disk.Unchanged += cost.Unchanged;
    searches.Enumerations += searched.Enumerations;
    searches.Opens += searched.Opens;
    const double bareNow = (bareBefore + bareAfter) / 2;
    perReport.push_back(overhead / count);
    perTransfer.push_back(transfer / count);
    bare.push_back(bareNow);
    ratio.push_back(transfer / count / bareNow);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["total_ms"] = 1000 * total / n;
  state.counters["designed_pauses_ms"] = 1000 * designed / n;
  state.counters["pause_overrun_ms"] = 1000 * (paused - designed) / n;
  state.counters["overhead_ms"] = 1000 * (total - designed) / n;
  state.counters["save_ms"] = 1000 * saving / n;
  state.counters["transfer_ms"] = 1000 * transferring / n;
  state.counters["transfers"] = transfers / n;
  state.counters["overhead_per_report_ms"] = 1000 * Median(perReport);
  state.counters["per_transfer_us"] = 1e6 * Median(perTransfer);
  state.counters["bare_transfer_us"] = 1e6 * Median(bare);
  state.counters["per_transfer_vs_bare"] = Median(ratio);
  state.counters["device_searches"] = static_cast<double>(searches.Enumerations) / n;
  state.counters["device_opens"] = static_cast<double>(searches.Opens) / n;
  state.counters["file_writes"] = static_cast<double>(disk.Writes) / n;
  state.counters["fsyncs"] = static_cast<double>(disk.Fsyncs) / n;
  state.counters["saves_unchanged"] = static_cast<double>(disk.Unchanged) / n;
  TuiThread::JoinAll();
}
BENCHMARK(BM_FullApplyOfFiveChangedProfiles)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
