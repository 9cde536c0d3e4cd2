#include "ui/controls/click_accessible.h"

#include <QPointer>
#include <QTimer>

#include "ui/event_guard.h"

namespace quorv {

namespace {

// A control a click can reach: enabled, and not kept hidden on its window (the firmware
// button, a page not shown). Asked of its window, not of the screen, so a window not shown yet
// still takes a screen reader's press on what it will show.
bool Clickable(const QWidget* control) {
  const QWidget* window = control->window();
  return control->isEnabled() && (control == window || control->isVisibleTo(window));
}

}  // namespace

QStringList TClickAccessible::actionNames() const {
  QStringList names;
  if (Clickable(widget())) names << ClickActionName();
  return names + QAccessibleWidget::actionNames();
}

void TClickAccessible::doAction(const QString& action) {
  if (action != pressAction() && action != toggleAction()) {
    QAccessibleWidget::doAction(action);
    return;
  }
  if (!Clickable(widget())) return;
  // The interface lives as long as its control; the control is the timer's context, so a
  // control gone before the loop comes back takes the click with it.
  QPointer<QWidget> control(widget());
  QTimer::singleShot(0, control, Guarded([this, control] {
                       if (!control || !Clickable(control)) return;
                       if (control->focusPolicy() & Qt::ClickFocus) control->setFocus(Qt::MouseFocusReason);
                       Click();
                     }));
}

QString TButtonClickAccessible::text(QAccessible::Text t) const {
  if (t != QAccessible::Name) return QAccessibleWidget::text(t);
  const QString name = widget()->accessibleName();
  return name.isEmpty() ? Button()->text() : name;
}

QAccessible::State TCheckBoxClickAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.checkable = true;
  s.checked = Checked();
  return s;
}

}  // namespace quorv
