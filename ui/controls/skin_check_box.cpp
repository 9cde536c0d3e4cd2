/*
 * Draws the check box's indicator: a rounded dark box outlined in the accent colour when hot or
 * checked, with a rounded tick stroked over it only once checked.
 */
#include "ui/controls/skin_check_box.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/skin_style.h"

namespace quorv {

TSkinCheckBox::TSkinCheckBox(const QString& text, QWidget* parent) : TSkinIndicatorButton(text, parent) {}

void TSkinCheckBox::DrawIndicator(QPainter& painter, const QRectF& box, bool hot) const {
  // The half-pixel inset puts the 1-pixel outline on pixel centres so it stays sharp.
  const QRectF frame = box.adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(hot || isChecked() ? FAccentColor : FBorderColor, 1));
  painter.setBrush(skin::kPanel.darker(120));
  painter.drawRoundedRect(frame, 2, 2);
  if (!isChecked()) return;
  QPainterPath tick;
  // Tick points are fractions of the box, so the tick scales with it; a 10-pixel box at (0,0)
  // starts it at (2.2,5.2).
  tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
  tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
  tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.28);
  painter.setPen(QPen(FAccentColor.lighter(120), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(tick);
}

}  // namespace quorv
