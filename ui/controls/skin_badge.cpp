/*
 * Paints the badge as an antialiased circle in its fill colour, with a lighter rim and its text
 * centred. Clone copies size, colours and font, then sets the text through SetText so the copy's
 * accessible name matches.
 */
#include "ui/controls/skin_badge.h"

#include <QPainter>

#include "ui/skin_style.h"

namespace quorv {

TSkinBadge::TSkinBadge(QWidget* parent) : QWidget(parent), FFill(skin::kAccent), FTextColor(skin::kText) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(17, 17);
}

void TSkinBadge::SetText(const QString& text) {
  FText = text;
  setAccessibleName(text);
  update();
}

TSkinBadge* TSkinBadge::Clone(QWidget* parent) const {
  auto* copy = new TSkinBadge(parent);
  copy->resize(size());
  copy->FFill = FFill;
  copy->FTextColor = FTextColor;
  copy->setFont(font());
  copy->SetText(FText);
  return copy;
}

void TSkinBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the 1-pixel rim inside the widget instead of clipped at its edge.
  const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(FFill.lighter(140), 1));
  painter.setBrush(FFill);
  painter.drawEllipse(circle);
  painter.setPen(FTextColor);
  painter.drawText(circle, Qt::AlignCenter, FText);
}

}  // namespace quorv
