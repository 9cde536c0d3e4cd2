#pragma once
// TSkinGlowEffect: a soft halo of one colour around another control (a window's background
// picture), drawn behind it and reaching out from its edges. The softness (0..1 and above)
// sets how far the halo reaches: 8 pixels per unit, so 0.6 fills the 5-pixel margin of a
// skinned dialog. The halo fades from the colour at the control's edge to nothing.
#include <QColor>
#include <QPointer>
#include <QWidget>

namespace quorv {

class TSkinGlowEffect : public QWidget {
  Q_OBJECT
 public:
  TSkinGlowEffect(QWidget* target, const QColor& color, double softness);

  QColor GlowColor() const { return FColor; }
  double Softness() const { return FSoftness; }
  // How far the halo reaches beyond the control, in pixels.
  int Reach() const { return FReach; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FollowTarget();

  QPointer<QWidget> FTarget;
  QColor FColor;
  double FSoftness;
  int FReach;
};

}  // namespace quorv
