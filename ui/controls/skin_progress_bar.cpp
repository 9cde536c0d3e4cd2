/*
 * Draws a progress bar as a trough and a fill, each either drawn or taken from a skin picture.
 * Painting works out the filled fraction from the range and value, shrinks the trough by 2 pixels
 * and cuts its width to that fraction. The text is off from the start.
 */
#include "ui/controls/skin_progress_bar.h"

#include <QPainter>

#include "ui/skin_style.h"

namespace quorv {

TSkinProgressBar::TSkinProgressBar(QWidget* parent) : QProgressBar(parent) {
  FAccentColor = skin::kAccent;
  FTroughColor = skin::kPanel.darker(140);
  setTextVisible(false);
  FBitmap.OnChange = [this] { update(); };
  FBitmapFill.OnChange = [this] { update(); };
}

void TSkinProgressBar::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

void TSkinProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF trough = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (FBitmap.IsEmpty()) {
    painter.setPen(QPen(skin::kBorder, 1));
    painter.setBrush(FTroughColor);
    painter.drawRoundedRect(trough, 3, 3);
  } else {
    // The picture fills the whole widget, not the half-pixel-inset trough.
    FBitmap.DrawStretched(painter, rect());
  }
  const double span = static_cast<double>(maximum()) - minimum();
  // With range 0..200 and value 50 the fraction is 0.25; an empty range fills nothing.
  const double fraction = span > 0 ? std::clamp((value() - minimum()) / span, 0.0, 1.0) : 0.0;
  if (fraction <= 0) return;
  QRectF filled = trough.adjusted(2, 2, -2, -2);
  filled.setWidth(filled.width() * fraction);
  if (!FBitmapFill.IsEmpty()) {
    // The fill picture is stretched over the whole inner trough and clipped to the filled part, so
    // it is uncovered, not squeezed, as the value grows.
    painter.setClipRect(filled);
    FBitmapFill.DrawStretched(painter, trough.adjusted(2, 2, -2, -2));
    return;
  }
  // Vertical gradient: lighter accent at the top, darker at the bottom.
  QLinearGradient fill(filled.topLeft(), filled.bottomLeft());
  fill.setColorAt(0, FAccentColor.lighter(125));
  fill.setColorAt(1, FAccentColor.darker(140));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(filled, 2, 2);
  if (isTextVisible()) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
}

}  // namespace quorv
