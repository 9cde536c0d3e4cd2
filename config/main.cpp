// QUORV, the configuration program.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window("QUORV configuration");
  window.setWindowTitle("QUORV");
  window.resize(801, 638);
  window.show();
  return app.exec();
}
