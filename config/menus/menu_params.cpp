/*
 * Builds and paints the skin's fills. The three factories each return a TvgBrush of one style,
 * MainColor reduces any style to one colour for text and marks, and Fill paints a plain or rounded
 * rectangle in that style. TMenuParams starts every fill as solid black with the plain menu font,
 * and HasPicture sets placeholder pictures apart from real ones.
 */
#include "config/menus/menu_params.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/skin_style.h"

namespace quorv {

TvgBrush TvgBrush::FromColor(const QString& argb) {
  // Qt reads "#AARRGGBB" with the alpha first, as the skin writes it.
  const QColor color = QColor::fromString(argb);
  return color.isValid() ? TvgBrush(color) : TvgBrush();
}

TvgBrush TvgBrush::FromGradient(const QGradientStops& stops, QPointF start, QPointF end) {
  TvgBrush brush;
  brush.FStyle = TStyle::Gradient;
  brush.FStops = stops;
  brush.FStart = start;
  brush.FEnd = end;
  // The first stop's colour is kept as the solid colour, so Color() still answers for a gradient;
  // with no stops it stays an invalid colour.
  brush.FColor = stops.isEmpty() ? QColor() : stops.first().second;
  return brush;
}

TvgBrush TvgBrush::FromBitmap(const QImage& picture) {
  // A null picture gives a None brush, so Fill later paints nothing instead of stretching an empty
  // image.
  if (picture.isNull()) return {};
  TvgBrush brush;
  brush.FStyle = TStyle::Bitmap;
  brush.FBitmap = picture;
  return brush;
}

QColor TvgBrush::MainColor() const {
  switch (FStyle) {
    case TStyle::Solid: return FColor;
    case TStyle::Gradient: {
      // The most opaque stop is the colour a person sees.
      QColor best;
      for (const auto& stop : FStops)
        if (!best.isValid() || stop.second.alpha() > best.alpha()) best = stop.second;
      return best;
    }
    case TStyle::Bitmap:
      // The centre pixel stands for the whole picture: a 10 x 4 picture is read at (5, 2).
      return FBitmap.pixelColor(FBitmap.width() / 2, FBitmap.height() / 2);
    case TStyle::None: break;
  }
  return Qt::transparent;
}

void TvgBrush::Fill(QPainter& painter, const QRectF& rect, double radius) const {
  if (FStyle == TStyle::None || rect.isEmpty()) return;
  QPainterPath path;
  if (radius > 0)
    path.addRoundedRect(rect, radius, radius);
  else
    path.addRect(rect);
  switch (FStyle) {
    case TStyle::Solid:
      painter.fillPath(path, FColor);
      break;
    case TStyle::Gradient: {
      // Start and end are fractions of the rectangle. With the defaults (0.5, 0) and (0.5, 1) on a
      // rectangle at (10, 20) sized 100 x 30, the gradient runs from (60, 20) to (60, 50).
      QLinearGradient gradient(rect.left() + FStart.x() * rect.width(), rect.top() + FStart.y() * rect.height(),
                               rect.left() + FEnd.x() * rect.width(), rect.top() + FEnd.y() * rect.height());
      gradient.setStops(FStops);
      painter.fillPath(path, gradient);
      break;
    }
    case TStyle::Bitmap: {
      // Stretched over the whole rectangle, as the skin's row pictures are drawn.
      painter.save();
      // The clip and the smooth-scaling hint are set between save and restore, so they do not
      // reach later painting on the same painter.
      painter.setClipPath(path, Qt::IntersectClip);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(rect, FBitmap);
      painter.restore();
      break;
    }
    case TStyle::None: break;
  }
}

QFont DefaultMenuFont() { return SkinFont(QStringLiteral("Tahoma"), 11); }

TMenuParams::TMenuParams()
    : BGFill(Qt::black),
      ItemNormalFill(Qt::black),
      ItemOverFill(Qt::black),
      ItemDownFill(Qt::black),
      ItemCheckFill(Qt::black),
      ItemExtenderFill(Qt::black),
      ItemFontFill(Qt::black),
      ItemFont(DefaultMenuFont()) {}

bool HasPicture(const QImage& image) {
  // The pixel count is multiplied in long long so a large picture cannot overflow int. A 1 x 1
  // placeholder gives 1 and counts as no picture.
  return !image.isNull() && static_cast<long long>(image.width()) * image.height() > 1;
}

}  // namespace quorv
