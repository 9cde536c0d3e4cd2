#pragma once
// TvgBitmap is the picture slot of a skinned control: the image store copies pictures
// into it, and the control that owns it repaints when it changes. Pictures are kept as
// QImage, which is implicitly shared (a "copy" costs a reference until someone paints
// into it) and, unlike QPixmap, may outlive the application object in program-wide stores.
#include <QImage>
#include <QRect>
#include <functional>

class QPainter;

namespace quorv {

class TvgBitmap {
 public:
  const QImage& Image() const { return FImage; }
  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  // A bitmap of 0 x 0 pixels is empty; controls draw their own look instead.
  bool IsEmpty() const { return FImage.isNull() || FImage.width() <= 0 || FImage.height() <= 0; }

  void Assign(const QImage& image);
  void Clear() { Assign(QImage()); }

  // Draws the picture stretched over `target`, smoothly scaled.
  void DrawStretched(QPainter& painter, const QRectF& target) const;

  // Runs after every Assign; the owning control repaints from here.
  std::function<void()> OnChange;

 private:
  QImage FImage;
};

}  // namespace quorv
