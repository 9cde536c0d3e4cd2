#include "ui/controls/skin_radio.h"

#include <QPainter>

#include "ui/controls/click_accessible.h"
#include "ui/skin_style.h"

namespace quorv {
namespace {

// Qt presents a checkable QAbstractButton as a check box unless it is auto-exclusive;
// our groups span parents, so the radio role is given here. Its press is the radio's click
// (click_accessible.h).
class TSkinRadioAccessible : public TButtonClickAccessible {
 public:
  explicit TSkinRadioAccessible(QAbstractButton* widget) : TButtonClickAccessible(widget, QAccessible::RadioButton) {
    addControllingSignal(QStringLiteral("toggled(bool)"));
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = widget()->accessibleName();
      return name.isEmpty() ? static_cast<QAbstractButton*>(widget())->text() : name;
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = static_cast<QAbstractButton*>(widget())->isChecked();
    return s;
  }
};

QAccessibleInterface* RadioAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("quorv::TSkinRadioButton") && object && object->isWidgetType()) {
    return new TSkinRadioAccessible(static_cast<QAbstractButton*>(object));
  }
  return nullptr;
}

}  // namespace

TSkinRadioButton::TSkinRadioButton(const QString& text, QWidget* parent) : TSkinIndicatorButton(text, parent) {
  static const bool installed = [] {
    QAccessible::installFactory(RadioAccessibleFactory);
    return true;
  }();
  (void)installed;
}

QList<TSkinRadioButton*> TSkinRadioButton::GroupMembers() const {
  QList<TSkinRadioButton*> members;
  const QObject* scope = FGroupName.isEmpty() ? parent() : window();
  if (!scope) return members;
  const auto candidates = FGroupName.isEmpty()
                              ? scope->findChildren<TSkinRadioButton*>(Qt::FindDirectChildrenOnly)
                              : scope->findChildren<TSkinRadioButton*>();
  for (TSkinRadioButton* other : candidates) {
    if (other != this && other->FGroupName == FGroupName) members.append(other);
  }
  return members;
}

void TSkinRadioButton::UncheckOtherMembers() {
  for (TSkinRadioButton* other : GroupMembers()) other->setChecked(false);
}

void TSkinRadioButton::nextCheckState() {
  // A mouse click or the space key comes here with Qt holding back checkStateSet() until
  // the click is over, so the group rule is kept here, before this button turns on: the
  // losing choice reports first, the winner last. What the losers' handlers do meanwhile
  // is theirs to keep, as when the choice comes from setChecked().
  if (isChecked()) return;
  UncheckOtherMembers();
  FChoosing = true;
  setChecked(true);
  FChoosing = false;
}

void TSkinRadioButton::checkStateSet() {
  // setChecked() from code: runs after the state changed and before toggled() is emitted
  // for it.
  if (isChecked() && !FChoosing) UncheckOtherMembers();
}

void TSkinRadioButton::DrawIndicator(QPainter& painter, const QRectF& box, bool hot) const {
  const QRectF ring = box.adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(hot || isChecked() ? FAccentColor : FBorderColor, 1.2));
  painter.setBrush(skin::kPanel.darker(120));
  painter.drawEllipse(ring);
  if (!isChecked()) return;
  QRadialGradient dot(box.center(), box.width() * 0.3);
  dot.setColorAt(0, FAccentColor.lighter(140));
  dot.setColorAt(1, FAccentColor);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot);
  painter.drawEllipse(box.center(), box.width() * 0.26, box.height() * 0.26);
}

}  // namespace quorv
