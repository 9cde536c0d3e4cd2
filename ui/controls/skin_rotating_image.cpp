/*
 * Draws the picture turned by RotateAngle degrees about the widget's centre, scaled to fit the
 * widget with its aspect ratio kept. At angle zero, or with no picture, the plain image drawing is
 * used, and setting the angle repaints.
 */
#include "ui/controls/skin_rotating_image.h"

#include <QPainter>

namespace quorv {

void TSkinRotatingImage::SetRotateAngle(double degrees) {
  FRotateAngle = degrees;
  update();
}

void TSkinRotatingImage::paintEvent(QPaintEvent* event) {
  if (FRotateAngle == 0 || Bitmap().IsEmpty()) {
    TSkinImage::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(FRotateAngle);
  QSizeF size = Bitmap().Image().size();
  size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
  Bitmap().DrawStretched(painter, QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
}

}  // namespace quorv
