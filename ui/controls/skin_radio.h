#pragma once
// TSkinRadioButton: one choice of a group. Buttons with the same GroupName anywhere in one
// window form a group ("RadioType"); buttons with no group name group with their siblings
// of the same parent. Checking one, whichever way (mouse, keyboard, accessibility action,
// setChecked), unchecks the others first, so their toggled(false) arrives before the
// winner's toggled(true); clicking the checked one keeps it checked.
// Presented to the accessibility layer as a radio button named by its text.
#include "ui/controls/skin_indicator_button.h"

namespace quorv {

class TSkinRadioButton : public TSkinIndicatorButton {
  Q_OBJECT
 public:
  explicit TSkinRadioButton(const QString& text = QString(), QWidget* parent = nullptr);

  QString GroupName() const { return FGroupName; }
  void SetGroupName(const QString& name) { FGroupName = name; }

  // The other buttons of this button's group, in window order.
  QList<TSkinRadioButton*> GroupMembers() const;

 protected:
  void nextCheckState() override;
  void checkStateSet() override;
  void DrawIndicator(QPainter& painter, const QRectF& box, bool hot) const override;

 private:
  void UncheckOtherMembers();

  QString FGroupName;
  bool FChoosing = false;  // nextCheckState() has unchecked the others already
};

}  // namespace quorv
