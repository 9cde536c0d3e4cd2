#pragma once
// What a screen reader is given to work a skinned control: its action is the control's
// click, the very one a mouse click or the space key gives, never a bare change of the
// state it shows. A toggle that only flipped the checked state would show a swatch, a tab
// or a profile button chosen while no click handler ran: nothing stored, nothing sent.
//
// Every control a click works (buttons, tabs, markers, radios, check boxes, swatches,
// expanders, menu rows) tells its accessible side from a TClickAccessible. The action is
// offered as press, or as toggle for a control read as checked or not, only while the
// control is enabled and not hidden, and either name is taken as the click. The click runs from the event
// loop, as Qt's own press does, so a handler that opens a dialog does not hold up the
// screen reader's call; a control that takes focus from a mouse click takes it here too.
#include <QAbstractButton>
#include <QAccessibleWidget>

namespace quorv {

class TClickAccessible : public QAccessibleWidget {
 public:
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

 protected:
  TClickAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  // The name the click is offered under.
  virtual QString ClickActionName() const { return pressAction(); }
  // What a mouse click on the control does. Runs from the event loop while the control is
  // there, enabled and not hidden.
  virtual void Click() = 0;
};

// A skinned button of Qt's kind: its click is QAbstractButton's, the path a mouse release
// over it takes (pressed, the next check state, released, clicked). Named by its text when
// it has no accessible name of its own.
class TButtonClickAccessible : public TClickAccessible {
 public:
  TButtonClickAccessible(QAbstractButton* button, QAccessible::Role role) : TClickAccessible(button, role) {}
  QString text(QAccessible::Text t) const override;

 protected:
  void Click() override { Button()->click(); }
  QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A skinned button told as a check box: checkable, checked as it shows, its toggle the click.
class TCheckBoxClickAccessible : public TButtonClickAccessible {
 public:
  explicit TCheckBoxClickAccessible(QAbstractButton* button) : TButtonClickAccessible(button, QAccessible::CheckBox) {}
  QAccessible::State state() const override;

 protected:
  QString ClickActionName() const override { return toggleAction(); }
  // What the control shows as checked.
  virtual bool Checked() const { return Button()->isChecked(); }
};

}  // namespace quorv
