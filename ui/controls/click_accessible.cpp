#include "ui/controls/click_accessible.h"

#include <QPointer>
#include <QTimer>

#include "ui/event_guard.h"

namespace quorv {

QStringList TClickAccessible::actionNames() const {
  QStringList names;
  if (widget()->isEnabled()) names << ClickActionName();
  return names + QAccessibleWidget::actionNames();
}

void TClickAccessible::doAction(const QString& action) {
  if (action != pressAction() && action != toggleAction()) {
    QAccessibleWidget::doAction(action);
    return;
  }
  if (!widget()->isEnabled()) return;
  // The interface lives as long as its control; the control is the timer's context, so a
  // control gone before the loop comes back takes the click with it.
  QPointer<QWidget> control(widget());
  QTimer::singleShot(0, control, Guarded([this, control] {
                       if (!control || !control->isEnabled()) return;
                       if (control->focusPolicy() & Qt::ClickFocus) control->setFocus(Qt::MouseFocusReason);
                       Click();
                     }));
}

QString TButtonClickAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return QAccessibleWidget::text(t);
  const QString name = widget()->accessibleName();
  return name.isEmpty() ? Button()->text() : name;
}

}  // namespace quorv
