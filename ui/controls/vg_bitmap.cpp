/*
 * Holds one picture, calls OnChange after each Assign, and paints it scaled over a rectangle.
 */
#include "ui/controls/vg_bitmap.h"

#include <QPainter>

namespace quorv {

void TvgBitmap::Assign(const QImage& image) {
  FImage = image;
  if (OnChange) OnChange();
}

void TvgBitmap::DrawStretched(QPainter& painter, const QRectF& target) const {
  if (IsEmpty()) return;
  // Restoring afterwards keeps the smoothing hint off the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, FImage, QRectF(FImage.rect()));
  painter.restore();
}

}  // namespace quorv
