// QUORVMON, the tray monitor.
#include <QApplication>
#include <memory>

#include "config/platform_reports.h"
#include "core/tdm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  quorv::InstallPlatformReports();
  // The data module comes first: the tray window reads the profiles it holds.
  auto dm = std::make_unique<quorv::TDM>();
  return app.exec();
}
