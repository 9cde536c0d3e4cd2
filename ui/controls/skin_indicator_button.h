#pragma once
// The common part of the check box and the radio button: a checkable button drawn as an
// indicator followed by its text. The indicator is the picture for the current state when
// the skin gives one (Bitmap unchecked, BitmapChecked checked), else a drawn box or ring.
#include <QAbstractButton>
#include <QColor>

#include "ui/controls/text_fit.h"
#include "ui/controls/vg_bitmap.h"

namespace quorv {

class TSkinIndicatorButton : public QAbstractButton, public TTextFitMember {
  Q_OBJECT
  Q_PROPERTY(QColor accentColor MEMBER FAccentColor)
  Q_PROPERTY(QColor borderColor MEMBER FBorderColor)

 public:
  TvgBitmap& Bitmap() { return FBitmap; }
  TvgBitmap& BitmapChecked() { return FBitmapChecked; }

  int Tag() const { return FTag; }
  void SetTag(int tag) { FTag = tag; }
  void SetStyleLookup(const QString& styleName);

  QSize sizeHint() const override;
  bool TextFitsOwnFace() override;

 protected:
  TSkinIndicatorButton(const QString& text, QWidget* parent);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

  // Draws the indicator without pictures into `box`.
  virtual void DrawIndicator(QPainter& painter, const QRectF& box, bool hot) const = 0;

  QColor FAccentColor, FBorderColor;

 public:
  static constexpr int kIndicatorSize = 16;

 private:
  TvgBitmap FBitmap, FBitmapChecked;
  int FTag = 0;
  bool FHot = false;
  TTextFit FTextFit;
};

}  // namespace quorv
