#include "monitor/monitor_start.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "config/application_mouse_settings.h"
#include "config/apply_to_mouse.h"
#include "config/store_report_texts.h"
#include "config/ui_language.h"
#include "config/platform_reports.h"
#include "core/program_constants.h"
#include "core/tdm.h"
#include "monitor/monitor_main_window.h"
#include "platform/hid_backends_setup.h"
#include "platform/single_instance.h"
#include "platform/window_messages.h"

namespace quorv {
namespace {

Q_LOGGING_CATEGORY(lcStart, "quorv.monitor.start")


// SIGTERM and SIGINT end the event loop like Exit does (without the quit request to the
// configuration program), so the window's shutdown still releases the CPI table.
int gSignalPipe[2] = {-1, -1};

void SignalArrived(int) {
  // Runs between any two instructions of the interrupted code: leave its errno as it was.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(gSignalPipe[1], &byte, 1);
  errno = savedErrno;
}

std::unique_ptr<QSocketNotifier> InstallTerminationSignals() {
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
  struct sigaction action {};
  action.sa_handler = SignalArrived;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  auto notifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
    char drained[16];
    while (::read(gSignalPipe[0], drained, sizeof drained) > 0) {
    }
    QCoreApplication::quit();
  });
  return notifier;
}

// Damaged data met while loading and saves that failed, in a message box that does not
// block the monitor's work (its message handlers and the mouse keep running).
void ShowStoreNotices(TDM& dm, TuiLanguage& language) {
  const std::vector<std::string> damaged = dm.TakeDamageNotices();
  const std::vector<std::string> failed = dm.TakeSaveFailures();
  const auto show = [&language](const char* text, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    QStringList list;
    for (const std::string& line : lines) list.append(QString::fromStdString(line));
    auto* box = new QMessageBox(QMessageBox::Warning, language.Translate(QString::fromLatin1(ApplyWarningCaption)),
                                language.Translate(QString::fromLatin1(text)));
    box->setInformativeText(list.join(QLatin1Char('\n')));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
  };
  show(DamagedDataText, damaged);
  show(SettingsNotSavedText, failed);
}

}  // namespace

int StartMonitorProgram(int argc, char** argv) {
  platform::SingleInstanceLock lock(MonitorWindowClassName);
  if (lock.State() == platform::SingleInstanceLock::HeldByAnother) return 0;

  QApplication app(argc, argv);
  // The window stays hidden and the about panel may close: only Exit and the signals end it.
  QApplication::setQuitOnLastWindowClosed(false);
  if (lock.State() == platform::SingleInstanceLock::Unavailable)
    qCWarning(lcStart) << "single-instance lock unavailable, running anyway:" << lock.Error().c_str();
  InstallPlatformReports();
  InstallApplicationMouseSettings();
  platform::InstallDefaultHidBackends();
  const auto signalWatch = InstallTerminationSignals();

  // The data module comes first: the tray window reads the profiles it holds.
  TDM dm;
  int status = 0;
  {
    TQUORVMONMAIN window(dm);
    // The monitor usually starts first and so meets damaged data first; the configuration
    // program will then find it already replaced, so the user is told here.
    QTimer::singleShot(0, &window, [&dm, &window] { ShowStoreNotices(dm, window.Language()); });
    status = QApplication::exec();
  }  // the window's shutdown runs here, before the lock goes
  return status;
}

}  // namespace quorv
