#include "ui/deferred_polish.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace quorv {

TDeferredPolish::TDeferredPolish(const QList<QWidget*>& roots, QObject* parent) : QObject(parent) {
  for (QWidget* root : roots) {
    if (!root) continue;
    FWatched.append(root);
    for (QWidget* control : root->findChildren<QWidget*>()) FWatched.append(control);
  }
  for (const QPointer<QWidget>& widget : FWatched) widget->installEventFilter(this);
}

TDeferredPolish::~TDeferredPolish() { StopWatching(); }

void TDeferredPolish::StopWatching() {
  for (const QPointer<QWidget>& widget : FWatched) {
    if (widget) widget->removeEventFilter(this);
  }
  FWatched.clear();
}

void TDeferredPolish::PolishNow() {
  if (FDone) return;
  FDone = true;
  StopWatching();
  // The polish event is what a first showing sends: the widget's style polishes it there.
  const QList<QPointer<QWidget>> held = std::exchange(FHeld, {});
  for (const QPointer<QWidget>& widget : held) {
    if (!widget) continue;
    QEvent polish(QEvent::Polish);
    QCoreApplication::sendEvent(widget, &polish);
  }
}

bool TDeferredPolish::eventFilter(QObject* watched, QEvent* event) {
  if (!FDone && event->type() == QEvent::Polish) {
    FHeld.append(static_cast<QWidget*>(watched));
    return true;
  }
  // A watched control about to show (its page chosen): everything held is polished first.
  if (!FDone && event->type() == QEvent::Show) PolishNow();
  return QObject::eventFilter(watched, event);
}

}  // namespace quorv
