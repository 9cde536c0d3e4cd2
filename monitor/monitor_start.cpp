#include "monitor/monitor_start.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QLoggingCategory>
#include <memory>

#include "ui/application_mouse_settings.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/store_report_texts.h"
#include "ui/termination_signals.h"
#include "ui/language/ui_language.h"
#include "ui/platform_reports.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "monitor/monitor_main_window.h"
#include "monitor/tray_language_table.h"
#include "platform/hid_backends_setup.h"
#include "platform/optional_files.h"
#include "platform/runtime_folder.h"
#include "platform/single_instance.h"
#include "platform/system_mouse_settings.h"
#include "platform/window_messages.h"

namespace quorv {
namespace {

Q_LOGGING_CATEGORY(lcStart, "quorv.monitor.start")

}  // namespace

// Damaged data met while loading, files it does without that cannot be read, saves that
// failed and a language file that cannot be read, in the skinned report window, which does
// not block the monitor's work (its message handlers and the mouse keep running).
void ShowStoreNotices(TDM& dm, TuiLanguage& language, const std::string& languageFileError) {
  std::vector<std::string> damaged = dm.TakeDamageNotices();
  for (std::string& line : platform::TakeUnreadableMouseSettings()) damaged.push_back(std::move(line));
  const std::vector<std::string> unreadable = platform::TakeUnreadableFiles();
  const std::vector<std::string> failed = dm.TakeSaveFailures();
  const auto show = [&language](const char* text, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    QStringList list;
    for (const std::string& line : lines) list.append(QString::fromStdString(line));
    OpenReportDialog(language.Translate(QString::fromLatin1(StoreReportCaption)), language.Translate(QString::fromLatin1(text)),
                     list);
  };
  show(DamagedDataText, damaged);
  show(UnreadableFilesText, unreadable);
  show(SettingsNotSavedText, failed);
  if (!languageFileError.empty()) show(LanguageFileDamagedText, {languageFileError});
}

void ShowUnreadableFiles(TuiLanguage& language) {
  const std::vector<std::string> lines = platform::TakeUnreadableFiles();
  if (lines.empty()) return;
  QStringList list;
  for (const std::string& line : lines) list.append(QString::fromStdString(line));
  OpenReportDialog(language.Translate(QString::fromLatin1(StoreReportCaption)),
                   language.Translate(QString::fromLatin1(UnreadableFilesText)), list);
}

namespace {

// The tray's language table in the stored language, for what the monitor says before
// (or beside) its window.
std::unique_ptr<TuiLanguage> MonitorLanguage(const TDM& dm) {
  auto language = std::make_unique<TuiLanguage>(nullptr);
  std::string error;
  if (!language->LoadFromStream(TrayLanguageTable(), &error))
    qCWarning(lcStart) << "the tray's language table cannot be read:" << error.c_str();
  language->SetLang(language->GetLanguageShortIDByIndex(dm.FAllProfileSettingInfo.CurrentLanguage));
  return language;
}

}  // namespace

bool MayStartMonitor(const platform::SingleInstanceLock& lock, const TDM& dm) {
  if (lock.State() == platform::SingleInstanceLock::HeldByAnother) return false;  // quietly: the monitor runs
  const platform::RuntimeFolderState runtime = platform::CheckRuntimeFolder();
  if (lock.State() == platform::SingleInstanceLock::Acquired) {
    // The box stays while the monitor runs on.
    if (runtime.MovedAsideTo) {
      const auto language = MonitorLanguage(dm);
      ShowRuntimeFolderReport(runtime, [&language](const QString& text) { return language->Translate(text); });
    }
    return true;
  }
  // Without the lock nothing tells whether a monitor runs already: none is started. When
  // the runtime folder itself is usable, the lock's own failure is what the user is told.
  qCWarning(lcStart) << "the single-instance lock cannot be taken, so the monitor does not start:"
                     << lock.Error().c_str();
  platform::RuntimeFolderState told = runtime;
  if (told.Folder) {
    told.Refusal = platform::RuntimeFolderRefusal::Unsafe;
    told.Path = *told.Folder;
  }
  const auto language = MonitorLanguage(dm);
  ShowRuntimeFolderReportAndWait(told, [&language](const QString& text) { return language->Translate(text); });
  return false;
}

int StartMonitorProgram(int argc, char** argv) {
  platform::SingleInstanceLock lock(MonitorWindowClassName);
  if (lock.State() == platform::SingleInstanceLock::HeldByAnother) return 0;

  QApplication app(argc, argv);
  // The window stays hidden and the about panel may close: only Exit and the signals end it.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallPlatformReports();
  InstallApplicationMouseSettings();
  platform::InstallDefaultHidBackends();

  // The data module comes first: the tray window reads the profiles it holds.
  TDM dm;
  // Until the monitor runs, SIGTERM and SIGINT end the program as they do any other.
  if (!MayStartMonitor(lock, dm)) return 1;
  // SIGTERM and SIGINT end the event loop like Exit does (without the quit request to the
  // configuration program), so the window's shutdown still releases the CPI table.
  const auto signalWatch = InstallTerminationSignals([] { QCoreApplication::quit(); });
  int status = 0;
  {
    TQUORVMONMAIN window(dm);
    // The monitor usually starts first and so meets damaged data first; the configuration
    // program will then find it already replaced, so the user is told here.
    QTimer::singleShot(0, &window, [&dm, &window] { ShowStoreNotices(dm, window.Language(), window.LanguageFileError()); });
    // A file found unreadable after that (a picture of a report window) is told then.
    platform::SetUnreadableFileListener([&window] {
      QMetaObject::invokeMethod(&window, [&window] { ShowUnreadableFiles(window.Language()); }, Qt::QueuedConnection);
    });
    status = QApplication::exec();
    platform::SetUnreadableFileListener({});
  }  // the window's shutdown runs here, before the lock goes
  return status;
}

}  // namespace quorv
