#include "ui/event_guard.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/dialog_opener.h"

namespace quorv {
namespace {

TErrorReportFunction& ReportFunction() {
  static TErrorReportFunction report;
  return report;
}

void ShowErrorMessageWindow(const QString& text) {
  // Without an application object there is no window to show; the text still reaches the log.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    qWarning("%s", qPrintable(text));
    return;
  }
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text, QMessageBox::Ok);
  // Minimized and restored with the window whose event failed, like every other dialog.
  MakeTransientFor(box, DialogOpener());
  box.exec();
}

}  // namespace

void SetErrorReportFunction(TErrorReportFunction report) { ReportFunction() = std::move(report); }

void ShowErrorReport(const QString& text) {
  // A report function that fails itself must not take the program down either.
  try {
    if (ReportFunction()) {
      ReportFunction()(text);
      return;
    }
    ShowErrorMessageWindow(text);
  } catch (...) {
    qWarning("%s", qPrintable(text));
  }
}

void ShowErrorReport(const std::exception& error) { ShowErrorReport(QString::fromUtf8(error.what())); }

}  // namespace quorv
