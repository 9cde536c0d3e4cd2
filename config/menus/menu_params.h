#pragma once
// The look of a skinned popup menu: fills of the background and of the rows in their
// three states, the check and sub-level marks, the font, row sizes and margins. A menu
// without custom parameters ignores all of it and keeps the skin's plain look.
#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QImage>
#include <QPointF>
#include <QString>
#include <Qt>

class QPainter;
class QRectF;

namespace quorv {

// A fill as the skin's style resources describe one: none, one colour, a linear gradient
// (start and end points relative to the filled rectangle, 0..1) or a picture stretched
// over the rectangle.
class TvgBrush {
 public:
  enum class TStyle { None, Solid, Gradient, Bitmap };

  TvgBrush() = default;
  explicit TvgBrush(const QColor& color) : FStyle(TStyle::Solid), FColor(color) {}

  // "#AARRGGBB" (alpha first) or "#RRGGBB"; a text that names no colour gives none.
  static TvgBrush FromColor(const QString& argb);
  // Stops at positions 0..1; the direction defaults to top to bottom.
  static TvgBrush FromGradient(const QGradientStops& stops, QPointF start = {0.5, 0.0}, QPointF end = {0.5, 1.0});
  static TvgBrush FromBitmap(const QImage& picture);
  static TvgBrush MakeNone() { return {}; }

  TStyle Style() const { return FStyle; }
  bool IsNone() const { return FStyle == TStyle::None; }
  const QColor& Color() const { return FColor; }
  const QGradientStops& Stops() const { return FStops; }
  const QImage& Bitmap() const { return FBitmap; }
  // The colour that stands for the fill where one colour is needed (text, marks).
  QColor MainColor() const;

  void Fill(QPainter& painter, const QRectF& rect, double radius = 0) const;

 private:
  TStyle FStyle = TStyle::None;
  QColor FColor;
  QGradientStops FStops;
  QPointF FStart, FEnd;
  QImage FBitmap;
};

// Left, top, right, bottom.
struct TvgBounds {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TvgBounds&) const = default;
};

// Where a popup opens relative to its target.
enum class TvgPlacement {
  vgPlacementBottom,    // below the target, left edges aligned
  vgPlacementTop,       // above the target
  vgPlacementLeft,      // left of the target, top edges aligned
  vgPlacementRight,     // right of the target, top edges aligned (sub-levels)
  vgPlacementCenter,    // centred on the target
  vgPlacementAbsolute,  // the placement rectangle's left and top, in screen pixels
  vgPlacementMouse,     // at the mouse pointer
};

class TMenuParams {
 public:
  TMenuParams();

  TvgBrush BGFill;
  QImage BGImage;
  TvgBounds BGMargins;
  TvgBounds MenuTextPadding{3, 1, 3, 1};
  // Name of a skin picture ("controls" folder) laid over the background; empty for none.
  QString BGResource;
  TvgBrush ItemNormalFill;
  TvgBrush ItemOverFill;
  TvgBrush ItemDownFill;
  TvgBrush ItemCheckFill;
  TvgBrush ItemExtenderFill;
  TvgBrush ItemFontFill;
  QFont ItemFont;
  int ItemHeight = 30;
  int ItemWidth = 0;
  bool ItemShowCheck = true;
  bool ItemAutoSize = true;
  Qt::CursorShape ItemCursor = Qt::ArrowCursor;
  QImage ItemCheckImage;
  bool MenuShowCheckbox = false;        // kept for the windows that set it; no effect
  bool MenuShowSelectedState = true;    // kept; the selected row always shows the down fill
  bool MenuShowSelectedCheckMark = true;
  int CustomWidth = 0;
  int CustomHeight = 0;
};

// A picture counts only when it has more than one pixel: skins use 1 x 1 placeholders.
bool HasPicture(const QImage& image);

// The plain font of a level: Tahoma 11.
QFont DefaultMenuFont();

}  // namespace quorv
