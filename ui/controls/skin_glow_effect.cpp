/*
 * Draws a halo of one colour around a target widget, as a sibling placed just behind it. The
 * constructor works out the reach once, makes the halo ignore the mouse and the keyboard, and
 * starts following the target. An event filter on the target keeps the halo's size, position and
 * visibility in step with it. Painting lays rings of falling strength outward from the target's
 * edge.
 */
#include "ui/controls/skin_glow_effect.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quorv {
namespace {
constexpr double kPixelsPerSoftness = 8.0;
}

TSkinGlowEffect::TSkinGlowEffect(QWidget* target, const QColor& color, double softness)
    : QWidget(target ? target->parentWidget() : nullptr),
      FTarget(target),
      FColor(color),
      FSoftness(softness),
      FReach(std::max(1, static_cast<int>(std::ceil(softness * kPixelsPerSoftness - 1e-9)))) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setFocusPolicy(Qt::NoFocus);
  if (FTarget) {
    FTarget->installEventFilter(this);
    FollowTarget();
    // Being a sibling under the target, the halo shows only in the margin that the target itself
    // leaves uncovered.
    stackUnder(FTarget);
  }
  show();
}

void TSkinGlowEffect::FollowTarget() {
  if (!FTarget) return;
  // Grown by the reach on every side, so a 100x50 target at (10,10) with reach 5 gives a 110x60
  // halo at (5,5).
  setGeometry(FTarget->geometry().adjusted(-FReach, -FReach, FReach, FReach));
  setVisible(FTarget->isVisibleTo(parentWidget()));
}

bool TSkinGlowEffect::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FTarget) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        FollowTarget();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TSkinGlowEffect::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  const QRectF core = QRectF(rect()).adjusted(FReach, FReach, -FReach, -FReach);
  // One ring per pixel outward; the strength falls off with the square of the distance, so
  // the edge glows and the halo melts into what lies behind the window.
  for (int ring = FReach; ring >= 1; --ring) {
    // For reach 5, ring 1 (at the edge) has strength 0.9, so 0.81 of the alpha, and ring 5 has
    // 0.1, so 0.01.
    const double strength = 1.0 - (ring - 0.5) / FReach;
    QColor color = FColor;
    color.setAlphaF(FColor.alphaF() * strength * strength);
    painter.setPen(QPen(color, 1.0));
    // Half-pixel offsets keep each 1-pixel pen on its own pixel column, and the corner radius
    // grows with the ring.
    const double out = ring - 0.5;
    painter.drawRoundedRect(core.adjusted(-out, -out, out, out), out, out);
  }
}

}  // namespace quorv
