// QUORV, the configuration program.
#include <QApplication>
#include <QLabel>
#include <memory>

#include "config/platform_reports.h"
#include "core/tdm.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  quorv::InstallPlatformReports();
  // The data module comes first: the windows read and edit the profiles it holds.
  auto dm = std::make_unique<quorv::TDM>();
  QLabel window("QUORV configuration");
  window.setWindowTitle("QUORV");
  window.resize(801, 638);
  window.show();
  return app.exec();
}
