#pragma once
// TSkinProgressBar: a thin dark trough filling with red from the left, with an optional
// picture for the trough (Bitmap) and for the filled part (BitmapFill). A QProgressBar
// underneath, so the range, the value and the accessibility layer are Qt's.
#include <QColor>
#include <QProgressBar>

#include "ui/controls/vg_bitmap.h"

namespace quorv {

class TSkinProgressBar : public QProgressBar {
  Q_OBJECT
  Q_PROPERTY(QColor accentColor MEMBER FAccentColor)
  Q_PROPERTY(QColor troughColor MEMBER FTroughColor)

 public:
  explicit TSkinProgressBar(QWidget* parent = nullptr);

  TvgBitmap& Bitmap() { return FBitmap; }
  TvgBitmap& BitmapFill() { return FBitmapFill; }
  void SetStyleLookup(const QString& styleName);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TvgBitmap FBitmap, FBitmapFill;
  QColor FAccentColor, FTroughColor;
};

}  // namespace quorv
