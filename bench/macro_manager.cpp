// The macro manager on a full macro database, as a person meets it: opened through
// ShowMacroManager (the window runs modally, as from the main window's macro menu) on the
// benchmark's own X server, and a macro of 128 actions chosen in its macro list with a mouse
// click. Each time runs to the paint of the list of actions: the window opened is the window
// drawn, a click is done when its actions are on the screen. Choosing a macro of 8 actions
// is measured in the same run, interleaved with the long one, so the ratio of the two says
// how the cost grows with the actions shown.
//
// Starts a private Xvfb and runs in a private home; start it from the build tree:
//   build/bench/bench_macro_manager
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "ui/controls/skin_list_box.h"
#include "config/macro_manager/macro_manager_form.h"
#include "core/records.h"
#include "core/ui_macro_set_class.h"
#include "platform/folders.h"
// Last: the X headers define names (None, Status...) the headers above must not see.
#include "bench/support/bench_display.h"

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

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Tells when the list of actions of a macro manager window has been painted. Set on the
// paint event of the list's viewport; the event loop that handled it returns once the
// paint is done and flushed to the X server.
class ListPaintWatcher : public QObject {
 public:
  ListPaintWatcher() { QApplication::instance()->installEventFilter(this); }
  ~ListPaintWatcher() override { QApplication::instance()->removeEventFilter(this); }

  void Forget() { painted_ = false; }
  // Runs the event loop until the list was painted; false when it was not within 5 s.
  bool WaitForPaint() {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!painted_ && Clock::now() < deadline) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return painted_;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* form = qobject_cast<TFrmMacro*>(static_cast<QWidget*>(watched)->window());
    if (form && form->ListBoxMacroKey && watched == form->ListBoxMacroKey->viewport()) painted_ = true;
    return false;
  }

 private:
  bool painted_ = false;
};

// Opens the manager through ShowMacroManager and runs `work` inside its modal loop, with
// the window shown; then closes it as Cancel does.
template <typename Work>
void InsideManager(TuiMacroSetClass& store, Work work) {
  QTimer::singleShot(0, [&work] {
    auto* form = qobject_cast<TFrmMacro*>(QApplication::activeModalWidget());
    if (form == nullptr) throw std::runtime_error("the macro manager is not the modal window");
    work(*form);
    form->reject();
  });
  QString name;
  bool chosen = false;
  ShowMacroManager(store, name, chosen);
}

// A click on the macro's row, then until its actions are painted; negative when no paint
// came.
double ClickMacro(TFrmMacro& form, ListPaintWatcher& watcher, int row) {
  QListWidget* list = form.ListBoxMacroList;
  const QPoint at = list->visualItemRect(list->item(row)).center();
  watcher.Forget();
  const auto start = Clock::now();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  if (!watcher.WaitForPaint()) return -1;
  return Seconds(start);
}

void BM_OpenManagerWithAFullDatabase(benchmark::State& state) {
  Fixture& fixture = Shared();
  ListPaintWatcher watcher;
  for (auto _ : state) {
    watcher.Forget();
    const auto start = Clock::now();
    InsideManager(fixture.store, [&](TFrmMacro& form) {
      if (!watcher.WaitForPaint()) state.SkipWithError("the list of actions was never painted");
      state.SetIterationTime(Seconds(start));
      if (form.ListBoxMacroList->count() != kMacrosPerSet || form.ListBoxMacroKey->count() != kMaxMacroActions) {
        state.SkipWithError("the window does not show the full macro set");
      }
    });
    QApplication::processEvents();
  }
}
BENCHMARK(BM_OpenManagerWithAFullDatabase)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_Select128ActionMacro(benchmark::State& state) {
  Fixture& fixture = Shared();
  ListPaintWatcher watcher;
  double longTotal = 0, shortTotal = 0;
  InsideManager(fixture.store, [&](TFrmMacro& form) {
    form.activateWindow();
    watcher.WaitForPaint();
    for (auto _ : state) {
      // The short macro first, so every long measurement starts from the short one shown.
      const double shortSeconds = ClickMacro(form, watcher, 1);
      if (shortSeconds < 0 || form.ListBoxMacroKey->count() != kShortMacro) state.SkipWithError("the short macro is not shown");
      const double seconds = ClickMacro(form, watcher, 0);
      if (seconds < 0 || form.ListBoxMacroKey->count() != kMaxMacroActions) state.SkipWithError("the long macro is not shown");
      shortTotal += shortSeconds;
      longTotal += seconds;
      state.SetIterationTime(std::max(seconds, 0.0));
    }
  });
  const double n = static_cast<double>(state.iterations());
  state.counters["select_128_ms"] = 1000 * longTotal / n;
  state.counters["select_8_ms"] = 1000 * shortTotal / n;
  state.counters["ratio_128_to_8"] = shortTotal > 0 ? longTotal / shortTotal : 0;
}
BENCHMARK(BM_Select128ActionMacro)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  quorv::bench::BenchXvfb xvfb;  // outlives the application, which talks to it
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  return 0;
}
