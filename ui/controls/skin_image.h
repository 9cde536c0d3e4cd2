#pragma once
// TSkinImage: a picture of the skin (window backgrounds, mouse drawings, indicator bars).
// It draws its Bitmap stretched, fitted (aspect kept, centred) or centred at its own size;
// with no picture it draws nothing, so what lies behind shows. Mouse presses pass through
// to the window unless someone listens to clicked() or doubleClicked().
#include <QWidget>

#include "ui/controls/vg_bitmap.h"

namespace quorv {

class TSkinImage : public QWidget {
  Q_OBJECT
 public:
  enum class TWrapMode { Stretch, Fit, Center };

  explicit TSkinImage(QWidget* parent = nullptr);

  TvgBitmap& Bitmap() { return FBitmap; }
  TWrapMode WrapMode() const { return FWrapMode; }
  void SetWrapMode(TWrapMode mode);

  QSize sizeHint() const override;

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool Listened() const;

  TvgBitmap FBitmap;
  TWrapMode FWrapMode = TWrapMode::Stretch;
};

}  // namespace quorv
