/*
 * Keeps a QAbstractSlider value snapped to the frequency and paints it as a groove, a gradient
 * fill and a round thumb. GrooveRect gives the track inset from the edges. Fraction maps a value
 * onto that track for painting, and ValueAt maps a mouse point back to a snapped value. Both run
 * backwards for vertical bars unless invertedAppearance is set.
 */
#include "ui/controls/skin_track_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/skin_style.h"

namespace quorv {
namespace {
constexpr double kThumbRadius = 7.0;
}

TSkinTrackBar::TSkinTrackBar(Qt::Orientation orientation, QWidget* parent) : QAbstractSlider(parent) {
  setOrientation(orientation);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  FGrooveColor = skin::kPanel.darker(130);
  FAccentColor = skin::kAccent;
  FThumbColor = skin::kText;
}

void TSkinTrackBar::SetFrequency(int frequency) {
  // A negative frequency counts as 0. The arrow and page keys step by the frequency, or by 1
  // without snapping, and the current value is snapped again to the new frequency.
  FFrequency = frequency < 0 ? 0 : frequency;
  setSingleStep(FFrequency > 0 ? FFrequency : 1);
  setPageStep(FFrequency > 0 ? FFrequency : 1);
  SetValue(value());
}

int TSkinTrackBar::Snapped(int value) const {
  long long v = value;
  if (FFrequency > 0) {
    // Rounds to the nearest multiple. With frequency 5, a value of 12 gives 2.4, which rounds to
    // 2, so 10; a value of 13 gives 2.6, so 15. The product is a long long, so it cannot overflow
    // int before the clamp below.
    v = std::llround(static_cast<double>(value) / FFrequency) * FFrequency;
  }
  if (v < minimum()) v = minimum();
  if (v > maximum()) v = maximum();
  // Snapping up from a maximum that is no multiple of the frequency may overshoot: the
  // range wins, as it does for the keyboard.
  return static_cast<int>(v);
}

void TSkinTrackBar::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

QSize TSkinTrackBar::sizeHint() const {
  return orientation() == Qt::Horizontal ? QSize(160, 20) : QSize(20, 160);
}

QRectF TSkinTrackBar::GrooveRect() const {
  // The thumb radius plus one pixel stays clear at each end, so a thumb at either end is drawn
  // inside the widget. The groove is 4 pixels thick and centred across the widget.
  const QRectF area = QRectF(rect()).adjusted(kThumbRadius + 1, kThumbRadius + 1, -kThumbRadius - 1,
                                              -kThumbRadius - 1);
  if (orientation() == Qt::Horizontal) {
    return QRectF(area.left(), rect().center().y() - 2, area.width(), 4);
  }
  return QRectF(rect().center().x() - 2, area.top(), 4, area.height());
}

double TSkinTrackBar::Fraction(int value) const {
  const double span = static_cast<double>(maximum()) - minimum();
  // An empty range, where minimum equals maximum, puts the value at the start instead of dividing
  // by zero.
  double fraction = span > 0 ? (value - minimum()) / span : 0.0;
  // Vertical bars grow upwards, as Qt's do.
  const bool reversed = (orientation() == Qt::Vertical) != invertedAppearance();
  return reversed ? 1.0 - fraction : fraction;
}

int TSkinTrackBar::ValueAt(const QPointF& point) const {
  const QRectF groove = GrooveRect();
  // For a 160-pixel horizontal bar the groove runs from 8 and is 144 wide. A press at x 80 gives
  // (80-8)/144 = 0.5, which is 50 in a range of 0 to 100, before snapping.
  double fraction = orientation() == Qt::Horizontal ? (point.x() - groove.left()) / groove.width()
                                                     : (point.y() - groove.top()) / groove.height();
  fraction = std::clamp(fraction, 0.0, 1.0);
  const bool reversed = (orientation() == Qt::Vertical) != invertedAppearance();
  if (reversed) fraction = 1.0 - fraction;
  return Snapped(static_cast<int>(std::lround(minimum() + fraction * (static_cast<double>(maximum()) - minimum()))));
}

void TSkinTrackBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractSlider::mousePressEvent(event);
  // A press anywhere on the bar moves the thumb there and holds the slider down, so later moves
  // follow the pointer until release.
  setSliderDown(true);
  setValue(ValueAt(event->position()));
  event->accept();
}

void TSkinTrackBar::mouseMoveEvent(QMouseEvent* event) {
  if (!isSliderDown()) return;
  setValue(ValueAt(event->position()));
  event->accept();
}

void TSkinTrackBar::mouseReleaseEvent(QMouseEvent* event) {
  if (!isSliderDown()) return;
  setSliderDown(false);
  event->accept();
}

void TSkinTrackBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (!isEnabled()) painter.setOpacity(0.45);
  const QRectF groove = GrooveRect();
  const double at = Fraction(value());
  painter.setPen(Qt::NoPen);
  painter.setBrush(FGrooveColor);
  painter.drawRoundedRect(groove, 2, 2);

  QPointF thumb;
  QRectF filled;
  const bool reversed = (orientation() == Qt::Vertical) != invertedAppearance();
  if (orientation() == Qt::Horizontal) {
    thumb = QPointF(groove.left() + at * groove.width(), groove.center().y());
    // The fill runs from the groove's start edge to the thumb. When reversed it runs from the
    // thumb to the far edge, so a vertical bar fills from the bottom.
    filled = reversed ? QRectF(thumb.x(), groove.top(), groove.right() - thumb.x(), groove.height())
                      : QRectF(groove.left(), groove.top(), thumb.x() - groove.left(), groove.height());
  } else {
    thumb = QPointF(groove.center().x(), groove.top() + at * groove.height());
    filled = reversed ? QRectF(groove.left(), thumb.y(), groove.width(), groove.bottom() - thumb.y())
                      : QRectF(groove.left(), groove.top(), groove.width(), thumb.y() - groove.top());
  }
  QLinearGradient fill(groove.topLeft(), orientation() == Qt::Horizontal ? groove.topRight() : groove.bottomLeft());
  fill.setColorAt(0, FAccentColor.darker(160));
  fill.setColorAt(1, FAccentColor);
  painter.setBrush(fill);
  painter.drawRoundedRect(filled, 2, 2);

  // The thumb's ring brightens while the bar has focus or is being dragged.
  painter.setPen(QPen(hasFocus() || isSliderDown() ? FAccentColor.lighter(130) : FAccentColor, 2));
  QRadialGradient knob(thumb, kThumbRadius);
  knob.setColorAt(0, FThumbColor);
  knob.setColorAt(1, FThumbColor.darker(170));
  painter.setBrush(knob);
  painter.drawEllipse(thumb, kThumbRadius - 1, kThumbRadius - 1);
}

}  // namespace quorv
