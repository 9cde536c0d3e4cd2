/*
 * Installs a core error reporter that shows each report as a critical platform message box with no
 * owner window.
 */
#include "config/platform_reports.h"

#include <QMessageBox>
#include <QString>

#include "core/ui_hook.h"

namespace quorv {

void InstallPlatformReports() {
  TuiHook::SetErrorReporter([](const std::string& text, const std::string& caption) {
    QMessageBox::critical(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
  });
}

}  // namespace quorv
