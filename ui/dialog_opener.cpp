#include "ui/dialog_opener.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace quorv {
namespace {

// A popup (a menu) is no window to stay above: the window it was opened from is.
QWidget* OwningWindow(QWidget* widget) {
  while (widget) {
    widget = widget->window();
    if (widget->windowType() != Qt::Popup) return widget;
    widget = widget->parentWidget();
  }
  return nullptr;
}

}  // namespace

QWidget* DialogOpener(QWidget* parent) {
  for (QWidget* candidate : {parent, QApplication::activeModalWidget(), QApplication::activeWindow()}) {
    if (QWidget* window = OwningWindow(candidate)) return window;
  }
  return nullptr;
}

void MakeTransientFor(QWidget& dialog, QWidget* opener) {
  QWidget* window = OwningWindow(opener);
  if (!window || window == &dialog || !window->isVisible()) return;
  dialog.winId();
  QWindow* handle = dialog.windowHandle();
  QWindow* transientParent = window->windowHandle();
  if (handle && transientParent && handle->transientParent() != transientParent) handle->setTransientParent(transientParent);
}

}  // namespace quorv
