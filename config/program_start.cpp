#include "config/program_start.h"

#include <QAccessible>
#include <QApplication>
#include <QSessionManager>
#include <clocale>
#include <future>
#include <memory>

#include "ui/application_mouse_settings.h"
#include "ui/event_guard.h"
#include "ui/font_list_reader.h"
#include "config/main_window/main_form.h"
#include "ui/platform_reports.h"
#include "ui/termination_signals.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "core/ui_macro_set_class.h"
#include "core/ui_thread.h"
#include "platform/hid_backends_setup.h"
#include "platform/locale_names.h"
#include "platform/single_instance.h"
#include "platform/window_messages.h"
#include "ui/language/program_language_file.h"

namespace quorv {

int StartConfigProgram(int argc, char** argv) {
  // Taken atomically: of two copies started together exactly one goes on.
  platform::SingleInstanceLock lock(ConfigWindowClassName);
  if (lock.State() == platform::SingleInstanceLock::HeldByAnother) return 0;

  // The locale the application object sets, set before the helper threads below run.
  std::setlocale(LC_ALL, "");
  // Made before the application: the font configuration loads, and the language file, the
  // store (the data module) and the macro database are read from disk, while the
  // application connects to the display. None needs more of Qt than its strings.
  TFontListReader fontList;
  struct TStore {
    std::unique_ptr<TDM> DM;
    TQUORVCFGMAIN::TStartMacroSet Macros;
  };
  std::future<TStore> store = std::async(std::launch::async, [] {
    (void)ProgramLanguageFile();  // kept for the window's language component
    (void)platform::SupportedLocales();  // the language list names them
    TStore read{std::make_unique<TDM>(), {}};
    read.Macros = TQUORVCFGMAIN::ReadStartMacroSet(*read.DM);
    return read;
  });
  QApplication app(argc, argv);
  // The accessibility bridge connects to the session bus, and where there is none libdbus
  // starts one through a forked helper. That fork is made here, while no other thread of the
  // start is busy: a child forked while another thread allocates can hang before its exec
  // under an allocator that is not fork-safe (the address sanitizer's, in the tests).
  fontList.WaitForConfiguration();
  store.wait();
  QAccessible::isActive();
  fontList.ApplicationReady(TQUORVCFGMAIN::TextFaces());
  QApplication::setApplicationName(QStringLiteral("QUORV"));
  QApplication::setApplicationVersion(QStringLiteral(QUORV_VERSION_TEXT));
  InstallPlatformReports();
  platform::InstallDefaultHidBackends();
  InstallApplicationMouseSettings();

  int result = 1;
  RunGuarded([&] {
    // The data module comes first: the window reads and edits the profiles it holds. A
    // store that could not be read is reported here, as any failure of the start.
    TStore read = store.get();
    std::unique_ptr<TDM> dm = std::move(read.DM);
    auto window = std::make_unique<TQUORVCFGMAIN>(*dm, std::move(read.Macros));
    // A logout (SIGTERM, or the session manager asking the program to keep its data) ends
    // the program as the monitor's quit request does, without asking to save: what a drag
    // holds reaches the disk first, and a save that fails then is told.
    const auto signalWatch = InstallTerminationSignals([&window] {
      RunGuarded([&window] { window->WMQuitRequest(); });
      QCoreApplication::quit();
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&window](QSessionManager& manager) {
      // Asking whether interaction is allowed requests it: a yes must be released, also
      // when storing failed, or the session's end waits for this program for ever.
      const bool mayInteract = manager.allowsInteraction();
      RunGuarded([&window, mayInteract] { window->CommitSessionData(mayInteract); });
      if (mayInteract) manager.release();
    });
    window->show();
    fontList.Join();
    result = app.exec();
    window.reset();
  });
  fontList.Join();  // when the start failed before its window showed
  TuiThread::JoinAll();  // the last apply's worker may still be handing over settings
  return result;
}

}  // namespace quorv
