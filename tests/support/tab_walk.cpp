/*
 * Drives focus with real Tab key presses on the window's native handle and reads the focused
 * widget back from QApplication after each press. NamedControl maps Qt's unnamed inner widgets to
 * the nearest named ancestor, so FocusedName and WalkTabChain report the controls a test names.
 * WalkTabChain first presses Tab until `first` has the focus, then records each stop while going
 * round, and both phases share one press budget.
 */
#include "tests/support/tab_walk.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace quorv::test {
namespace {

// A spin box's inner line edit, say, stands for the control around it.
QWidget* NamedControl(QWidget* widget) {
  // Climbs past widgets with no name and past Qt's own "qt_" helpers; gives nullptr when no
  // ancestor has a usable name.
  while (widget && (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))) {
    widget = widget->parentWidget();
  }
  return widget;
}

void PressTab(QWidget* window) {
  QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
  // Processing events lets the focus change land before the next FocusedName read.
  QCoreApplication::processEvents();
}

}  // namespace

QString FocusedName() {
  QWidget* focused = NamedControl(QApplication::focusWidget());
  return focused ? focused->objectName() : QString();
}

std::vector<TabStopSeen> WalkTabChain(QWidget* window, const QString& first, int limit) {
  std::vector<TabStopSeen> seen;
  int presses = 0;
  while (FocusedName() != first) {
    if (++presses > limit) return seen;
    PressTab(window);
  }
  do {
    // QPointer becomes null if the control is destroyed during the press, so the second grab is
    // then skipped.
    QPointer<QWidget> control = NamedControl(QApplication::focusWidget());
    if (!control) break;
    const QImage focused = control->grab().toImage();
    seen.push_back({control->objectName(), false});
    PressTab(window);
    // The mark counts as shown when the picture taken with the focus differs from the one taken
    // after the focus left; a vanished control keeps false.
    if (control) seen.back().MarkShown = control->grab().toImage() != focused;
  } while (FocusedName() != first && ++presses <= limit);
  return seen;
}

QStringList Names(const std::vector<TabStopSeen>& stops) {
  QStringList names;
  for (const TabStopSeen& stop : stops) names << stop.Name;
  return names;
}

}  // namespace quorv::test
