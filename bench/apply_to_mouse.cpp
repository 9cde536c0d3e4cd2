// A full apply of five changed profiles (and their macros) against the virtual mouse. The
// apply is paced on purpose (100 ms pauses around each profile), so what is measured is
// the time spent outside those pauses, in total and per feature-report transfer, and that
// transfer time as a ratio of one bare transfer through the same component.
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/bench_virtual_mouse.h"
#include "config/apply_to_mouse.h"
#include "core/device_commands.h"
#include "core/records.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_hid_data.h"
#include "core/ui_macro_set_class.h"
#include "core/ui_thread.h"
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
  constexpr int kCount = 50;
  const auto start = Clock::now();
  for (int i = 0; i < kCount; ++i) WriteDeviceWord(hid, static_cast<std::uint16_t>(i), 60000);
  return std::chrono::duration<double>(Clock::now() - start).count() / kCount;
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
  const double bare = BareTransferSeconds(hid);

  double outside = 0, paused = 0, total = 0;
  int transfers = 0;
  for (auto _ : state) {
    for (int p = 0; p < kProfileCount; ++p) dm.SetProfileChanged(p, true);
    const auto start = Clock::now();
    if (apply.Apply() != TApplyResult::Applied) state.SkipWithError("apply did not run through");
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double pause = std::chrono::duration<double>(apply.Statistics().Paused).count();
    state.SetIterationTime(elapsed - pause);
    outside += elapsed - pause;
    paused += pause;
    total += elapsed;
    transfers += apply.Statistics().Transfers;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["total_ms"] = 1000 * total / n;
  state.counters["pauses_ms"] = 1000 * paused / n;
  state.counters["outside_pauses_ms"] = 1000 * outside / n;
  state.counters["transfers"] = transfers / n;
  state.counters["per_transfer_us"] = 1e6 * outside / transfers;
  state.counters["bare_transfer_us"] = 1e6 * bare;
  state.counters["per_transfer_vs_bare"] = (outside / transfers) / bare;
  TuiThread::JoinAll();
}
BENCHMARK(BM_FullApplyOfFiveChangedProfiles)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
