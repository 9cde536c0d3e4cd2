/*
 * Provides an HSV colour picker: a saturation/value square cached as an image for the current hue,
 * with a hue strip to its right. A press decides once whether the drag moves the hue or the point
 * on the square, and PickAt turns each position into a colour through SetColor, which emits
 * ColorChanged only on a real change. FHue is kept apart from FColor so a grey still leaves the
 * square tinted, and paintEvent rebuilds the cached square whenever FSquareHue no longer matches
 * FHue.
 */
#include "ui/controls/skin_color_quad.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/skin_style.h"

namespace quorv {

namespace {
constexpr int kHueWidth = 14;
constexpr int kGap = 6;
}  // namespace

QString ColorToText(std::uint32_t argb) {
  // Eight hex digits, zero-padded, then upper-cased: 0xFF3366CC gives "#FF3366CC".
  return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

bool TextToColor(const QString& text, std::uint32_t& argb) {
  // Only '#' plus exactly eight characters passes; toUInt then rejects non-hex digits, and argb is
  // untouched on failure.
  if (text.size() != 9 || !text.startsWith(QLatin1Char('#'))) return false;
  bool ok = false;
  const uint value = text.mid(1).toUInt(&ok, 16);
  if (ok) argb = value;
  return ok;
}

TSkinColorQuad::TSkinColorQuad(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("CUSTOM LIGHT COLOR"));
  setCursor(Qt::CrossCursor);
  resize(sizeHint());
}

void TSkinColorQuad::SetColor(std::uint32_t argb) {
  // Alpha is forced before the comparison, so 0x00FF0000 and 0xFFFF0000 count as the same colour.
  argb |= 0xFF000000u;
  const QColor colour = QColor::fromRgba(argb);
  // hsvHue() is -1 for greys, and then the previous hue stays.
  if (colour.hsvHue() >= 0) FHue = colour.hsvHue();
  const bool changed = argb != FColor;
  FColor = argb;
  update();
  if (changed) emit ColorChanged(FColor);
}

QString TSkinColorQuad::ColorText() const { return ColorToText(FColor); }

void TSkinColorQuad::SetColorText(const QString& text) {
  std::uint32_t argb = 0;
  if (TextToColor(text, argb)) SetColor(argb);
}

// The square gets the width left of the strip and gap, at least 1; at width 150 that is 130.
QRect TSkinColorQuad::SquareRect() const { return {0, 0, std::max(1, width() - kHueWidth - kGap), height()}; }
QRect TSkinColorQuad::HueRect() const { return {width() - kHueWidth, 0, kHueWidth, height()}; }

// Invalidates the cached square so the next paint rebuilds it at the new size.
void TSkinColorQuad::resizeEvent(QResizeEvent*) { FSquareHue = -1; }

void TSkinColorQuad::RebuildSquare() {
  const QRect r = SquareRect();
  FSquare = QImage(r.size(), QImage::Format_RGB32);
  for (int y = 0; y < r.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(FSquare.scanLine(y));
    // Value falls from 255 on the top row to 0 on the bottom while saturation rises left to right;
    // the max guards a one-pixel side against division by zero.
    const int value = 255 - y * 255 / std::max(1, r.height() - 1);
    for (int x = 0; x < r.width(); ++x)
      line[x] = QColor::fromHsv(FHue, x * 255 / std::max(1, r.width() - 1), value).rgb();
  }
  FSquareHue = FHue;
}

void TSkinColorQuad::paintEvent(QPaintEvent*) {
  if (FSquareHue != FHue) RebuildSquare();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect square = SquareRect();
  painter.drawImage(square.topLeft(), FSquare);
  painter.setPen(QPen(skin::kBorder, 1));
  painter.drawRect(QRectF(square).adjusted(0.5, 0.5, -0.5, -0.5));

  const QRect hue = HueRect();
  QLinearGradient strip(hue.topLeft(), hue.bottomLeft());
  // Seven stops at 0, 60, ... 300 and back to 0 degrees, so the strip ends in the red it starts
  // with.
  for (int i = 0; i <= 6; ++i) strip.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
  painter.fillRect(hue, strip);
  painter.drawRect(QRectF(hue).adjusted(0.5, 0.5, -0.5, -0.5));

  // Markers: a ring on the square, a bar on the strip.
  const QColor colour = QColor::fromRgba(FColor);
  // Inverse of RebuildSquare's mapping, so the ring sits on the pixel that shows this colour.
  const double sx = square.left() + colour.hsvSaturation() / 255.0 * (square.width() - 1);
  const double sy = square.top() + (255 - colour.value()) / 255.0 * (square.height() - 1);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 3));
  painter.drawEllipse(QPointF(sx, sy), 5, 5);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.drawEllipse(QPointF(sx, sy), 5, 5);
  const double hy = hue.top() + FHue / 359.0 * (hue.height() - 1);
  painter.setPen(QPen(Qt::white, 2));
  painter.drawLine(QPointF(hue.left() - 2, hy), QPointF(hue.right() + 2, hy));
}

void TSkinColorQuad::PickAt(const QPoint& point) {
  const QColor old = QColor::fromRgba(FColor);
  if (FDraggingHue) {
    const QRect hue = HueRect();
    // Maps the y within the strip onto 0..359, clamped so a drag above or below pins at the ends.
    FHue = std::clamp((point.y() - hue.top()) * 359 / std::max(1, hue.height() - 1), 0, 359);
    // Saturation and value come from the old colour, so changing the hue keeps the point on the
    // square.
    SetColor(QColor::fromHsv(FHue, old.hsvSaturation(), old.value()).rgba());
    update();
    return;
  }
  const QRect square = SquareRect();
  const int saturation = std::clamp((point.x() - square.left()) * 255 / std::max(1, square.width() - 1), 0, 255);
  const int value = 255 - std::clamp((point.y() - square.top()) * 255 / std::max(1, square.height() - 1), 0, 255);
  const int hue = FHue;
  SetColor(QColor::fromHsv(hue, saturation, value).rgba());
  // The round trip through RGB can also shift a non-grey hue slightly; restoring it keeps the
  // square from being rebuilt with a drifted hue.
  FHue = hue;  // a grey choice keeps the hue of the square
  update();
}

void TSkinColorQuad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The test starts halfway into the gap, and the choice holds for the whole drag.
  FDraggingHue = event->position().x() >= HueRect().left() - kGap / 2;
  PickAt(event->position().toPoint());
}

void TSkinColorQuad::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) PickAt(event->position().toPoint());
}

}  // namespace quorv
