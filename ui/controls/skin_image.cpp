/*
 * Shows a bitmap scaled by the wrap mode, and stays out of the way of mouse presses. A change to
 * the bitmap re-lays out and repaints the widget. The mouse handlers accept a left press only
 * while something is connected to clicked() or doubleClicked(), so otherwise presses go on to the
 * parent.
 */
#include "ui/controls/skin_image.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace quorv {

TSkinImage::TSkinImage(QWidget* parent) : QWidget(parent) {
  FBitmap.OnChange = [this] {
    // Size changes too, because sizeHint comes from the bitmap's own size.
    updateGeometry();
    update();
  };
}

void TSkinImage::SetWrapMode(TWrapMode mode) {
  FWrapMode = mode;
  update();
}

QSize TSkinImage::sizeHint() const {
  return FBitmap.IsEmpty() ? QSize(16, 16) : QSize(FBitmap.Width(), FBitmap.Height());
}

void TSkinImage::paintEvent(QPaintEvent*) {
  if (FBitmap.IsEmpty()) return;
  QPainter painter(this);
  QRectF target = rect();
  const QSizeF own(FBitmap.Width(), FBitmap.Height());
  if (FWrapMode == TWrapMode::Fit) {
    // Keeps the aspect ratio: a 200x100 picture in a 100x100 widget becomes 100x50, centred at y
    // 25..75.
    const QSizeF fitted = own.scaled(target.size(), Qt::KeepAspectRatio);
    target = QRectF(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect()).center());
  } else if (FWrapMode == TWrapMode::Center) {
    // Centre mode can be larger than the widget; the part that falls outside is clipped.
    target = QRectF(QPointF(0, 0), own);
    target.moveCenter(QRectF(rect()).center());
  }
  FBitmap.DrawStretched(painter, target);
}

bool TSkinImage::Listened() const {
  return isSignalConnected(QMetaMethod::fromSignal(&TSkinImage::clicked)) ||
         isSignalConnected(QMetaMethod::fromSignal(&TSkinImage::doubleClicked));
}

void TSkinImage::mousePressEvent(QMouseEvent* event) {
  if (Listened() && event->button() == Qt::LeftButton) {
    // Accepting the press is what makes Qt send this widget the release and the double click.
    event->accept();
    return;
  }
  event->ignore();
}

void TSkinImage::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the widget cancels the click.
  if (Listened() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
    event->accept();
    return;
  }
  event->ignore();
}

void TSkinImage::mouseDoubleClickEvent(QMouseEvent* event) {
  if (Listened()) {
    emit doubleClicked();
    event->accept();
    return;
  }
  event->ignore();
}

}  // namespace quorv
