#include "config/program_start.h"

#include <QApplication>
#include <QFontDatabase>
#include <memory>
#include <thread>

#include "ui/application_mouse_settings.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "ui/platform_reports.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "core/ui_thread.h"
#include "platform/hid_backends_setup.h"
#include "platform/single_instance.h"
#include "platform/window_messages.h"
#include "ui/language/qt_translations.h"

namespace quorv {

int StartConfigProgram(int argc, char** argv) {
  // Taken atomically: of two copies started together exactly one goes on.
  platform::SingleInstanceLock lock(ConfigWindowClassName);
  if (lock.State() == platform::SingleInstanceLock::HeldByAnother) return 0;

  QApplication app(argc, argv);
  // Reading the system's font list is one of the longest steps of a start, and the window
  // needs it only once it lays out its first text: it is read beside the rest of the start
  // (the font database guards itself), and the window's first text waits for it if need be.
  std::thread fontList([] { QFontDatabase::families(); });
  QApplication::setApplicationName(QStringLiteral("QUORV"));
  QApplication::setApplicationVersion(QStringLiteral(QUORV_VERSION_TEXT));
  InstallPlatformReports();
  platform::InstallDefaultHidBackends();
  InstallApplicationMouseSettings();
  // The profile file dialogs are Qt's: they speak the desktop's language.
  InstallQtTranslations(QLocale::system());

  int result = 1;
  const auto joinFontList = [&] {
    if (fontList.joinable()) fontList.join();
  };
  RunGuarded([&] {
    // The data module comes first: the window reads and edits the profiles it holds.
    auto dm = std::make_unique<TDM>();
    auto window = std::make_unique<TQUORVCFGMAIN>(*dm);
    window->show();
    joinFontList();
    result = app.exec();
    window.reset();
  });
  joinFontList();  // when the start failed before its window showed
  TuiThread::JoinAll();  // the last apply's worker may still be handing over settings
  return result;
}

}  // namespace quorv
