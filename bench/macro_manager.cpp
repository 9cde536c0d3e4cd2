// The macro manager on a full macro database: opening the window, and choosing a macro of
// 128 actions in its macro list with a mouse click, as a person does. Choosing a macro of
// 8 actions is measured in the same run, interleaved with the long one, so the ratio of the
// two says how the cost grows with the actions shown.
//
// Runs on the offscreen platform in a private home; start it from the build tree:
//   build/bench/bench_macro_manager
#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "ui/controls/skin_list_box.h"
#include "ui/image_data_base.h"
#include "config/macro_manager/macro_manager_form.h"
#include "core/records.h"
#include "core/ui_macro_set_class.h"
#include "platform/folders.h"

namespace {

using namespace quorv;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kSets = 21;
constexpr int kMacrosPerSet = 30;
constexpr int kShortMacro = 8;

fs::path PrivateHome() {
  std::string folder = (fs::temp_directory_path() / "quorv-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) throw std::runtime_error("mkdtemp");
  const fs::path root = folder;
  const std::pair<const char*, const char*> variables[] = {
      {"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "runtime"}, {"XDG_DOCUMENTS_DIR", "documents"}};
  for (const auto& [variable, sub] : variables) {
    fs::create_directory(root / sub);
    ::setenv(variable, (root / sub).c_str(), 1);
  }
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  return root;
}

// Key presses and releases with a delay between each, and a mouse click now and then: every
// kind of row the list draws, half of them delays (each with its in-place editor).
TMACROKEYINFO ActionsOf(TMACROKEYINFO macro, int count) {
  for (int i = 0; i < count; ++i) {
    TMACROKEY& action = macro.MacroList[i];
    const int step = i % 8;
    if (step % 2 == 1) {
      action = TMACROKEY{mkDelay, 0, 0, 0};
      SetMacroDelay(action, static_cast<std::uint16_t>(10 + i));
    } else if (step == 4 || step == 6) {
      action = TMACROKEY{mkMouseButton, static_cast<std::uint16_t>(step == 4 ? 1 : 0), 1, 0};
    } else {
      action = TMACROKEY{mkKeyboard, static_cast<std::uint16_t>(step == 0 ? 1 : 0),
                         static_cast<std::uint8_t>('A' + i / 8 % 26), 0};
    }
  }
  macro.MacroListCount = count;
  return macro;
}

// Every set holds 30 macros of 128 actions, except that the first set's second macro is a
// short one, the comparison for the long first macro.
void FillDatabase(TuiMacroSetClass& store, const fs::path& file) {
  store.LoadMacrosetDB(file);
  for (int set = 0; set < kSets; ++set) {
    if (!store.CreateNewMacroSet("Set" + std::to_string(set + 1))) throw std::runtime_error("macro set refused");
    TuiMacroClass& macros = store.CurrentMacroClass();
    for (int m = 0; m < kMacrosPerSet; ++m) {
      if (!store.CreateNewMacro("Macro " + std::to_string(m + 1))) throw std::runtime_error("macro refused");
      const int count = set == 0 && m == 1 ? kShortMacro : kMaxMacroActions;
      macros.SaveBackCurrentMacroKeyInfo(ActionsOf(macros.GetCurrentMacroKeyItem(), count));
      store.SaveBackCurrentMacroClassDataToCurrentMacroList();
    }
    macros.SetMacroListIndex(0);
  }
  if (!store.SaveMacroSetDB()) throw std::runtime_error("database not written");
  store.LoadMacrosetDB(file);
  store.SwitchToMacroSet(0);
}

struct Fixture {
  Fixture() : root(PrivateHome()) {
    platform::SetProgramFolderForTesting(QUORV_PROGRAM_DIR);
    FillDatabase(store, root / "documents" / "MacroSet.MSDB");
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path root;
  TuiMacroSetClass store;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// What ShowMacroManager does before the window runs modally, then the window shown and
// drawn.
std::unique_ptr<TFrmMacro> OpenManager(TuiMacroSetClass& store) {
  auto form = std::make_unique<TFrmMacro>(ImageDataBase());
  form->FMacroSetClass = &store;
  form->RefreshMacroList();
  form->show();
  QApplication::processEvents();
  return form;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A click on the macro's row, then what the click left to draw.
double ClickMacro(TFrmMacro& form, int row) {
  QListWidget* list = form.ListBoxMacroList;
  const QPoint at = list->visualItemRect(list->item(row)).center();
  const auto start = Clock::now();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  return Seconds(start);
}

void BM_OpenManagerWithAFullDatabase(benchmark::State& state) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    const auto start = Clock::now();
    auto form = OpenManager(fixture.store);
    state.SetIterationTime(Seconds(start));
    if (form->ListBoxMacroList->count() != kMacrosPerSet || form->ListBoxMacroKey->count() != kMaxMacroActions) {
      state.SkipWithError("the window does not show the full macro set");
    }
    form.reset();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OpenManagerWithAFullDatabase)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_Select128ActionMacro(benchmark::State& state) {
  Fixture& fixture = Shared();
  auto form = OpenManager(fixture.store);
  form->activateWindow();
  double longTotal = 0, shortTotal = 0;
  for (auto _ : state) {
    // The short macro first, so every long measurement starts from the short one shown.
    shortTotal += ClickMacro(*form, 1);
    if (form->ListBoxMacroKey->count() != kShortMacro) state.SkipWithError("the short macro is not shown");
    const double seconds = ClickMacro(*form, 0);
    if (form->ListBoxMacroKey->count() != kMaxMacroActions) state.SkipWithError("the long macro is not shown");
    longTotal += seconds;
    state.SetIterationTime(seconds);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["select_128_ms"] = 1000 * longTotal / n;
  state.counters["select_8_ms"] = 1000 * shortTotal / n;
  state.counters["ratio_128_to_8"] = longTotal / shortTotal;
}
BENCHMARK(BM_Select128ActionMacro)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
