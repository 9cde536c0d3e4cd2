#pragma once
// TSkinCheckBox: a check box drawn by the skin ("checkbox-1.png" unchecked and
// "checkbox-2.png" checked in the controls folder), or as a dark box with a red tick.
// Presented to the accessibility layer as a check box named by its text.
#include "ui/controls/skin_indicator_button.h"

namespace quorv {

class TSkinCheckBox : public TSkinIndicatorButton {
  Q_OBJECT
 public:
  explicit TSkinCheckBox(const QString& text = QString(), QWidget* parent = nullptr);

 protected:
  void DrawIndicator(QPainter& painter, const QRectF& box, bool hot) const override;
};

}  // namespace quorv
