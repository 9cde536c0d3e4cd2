// Shows the new macro name dialog on the X display named by DISPLAY, for the tests of what
// it does when it becomes the active window.
//
//   quorv_macro_name_dialog
//
// Prints "box X Y" (the name box's top-left corner on the screen) once the dialog is the
// active window, "press X Y" for every mouse press the name box receives (screen
// coordinates), and "result N NAME" when the dialog closes.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>

#include "config/dialogs/macro_name_dialog.h"
#include "ui/controls/skin_edit.h"
#include "ui/image_data_base.h"

namespace {

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

class TPressWatch : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      Say(QStringLiteral("press %1 %2").arg(at.x()).arg(at.y()));
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  quorv::TFrmCreat dialog(quorv::ImageDataBase());
  TPressWatch watch;
  dialog.TextboxMacroName->installEventFilter(&watch);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!dialog.isActiveWindow()) return;
    poll.stop();
    const QPoint corner = dialog.TextboxMacroName->mapToGlobal(QPoint(0, 0));
    Say(QStringLiteral("box %1 %2").arg(corner.x()).arg(corner.y()));
  });
  poll.start(10);
  const int result = dialog.ShowModal();
  Say(QStringLiteral("result %1 %2").arg(result).arg(dialog.FMacroName));
  return 0;
}
