#pragma once
// TSkinRotatingImage: a TSkinImage that can be drawn turned about its centre by
// RotateAngle degrees (the double-click test picture spins once through 360 degrees).
#include "ui/controls/skin_image.h"

namespace quorv {

class TSkinRotatingImage : public TSkinImage {
  Q_OBJECT
  Q_PROPERTY(double RotateAngle READ RotateAngle WRITE SetRotateAngle)

 public:
  explicit TSkinRotatingImage(QWidget* parent = nullptr) : TSkinImage(parent) {}
  double RotateAngle() const { return FRotateAngle; }
  void SetRotateAngle(double degrees);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double FRotateAngle = 0;
};

}  // namespace quorv
