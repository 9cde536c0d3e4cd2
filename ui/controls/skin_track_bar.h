#pragma once
// TSkinTrackBar, the skinned track bar: a value between Minimum and Maximum that snaps to
// the nearest multiple of Frequency (0: any whole value), drawn as a groove filled in red
// up to a round thumb. Vertical bars run from the bottom; setInvertedAppearance(true)
// turns them (and horizontal ones) round.
//
// Built on QAbstractSlider: valueChanged, the accessibility layer's slider role and the
// keyboard steps come from there. Set values through SetValue, which snaps and clamps;
// the mouse and the arrow keys only ever produce snapped values.
#include <QAbstractSlider>
#include <QColor>

namespace quorv {

class TSkinTrackBar : public QAbstractSlider {
  Q_OBJECT
  Q_PROPERTY(QColor grooveColor MEMBER FGrooveColor)
  Q_PROPERTY(QColor accentColor MEMBER FAccentColor)
  Q_PROPERTY(QColor thumbColor MEMBER FThumbColor)

 public:
  explicit TSkinTrackBar(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

  int Frequency() const { return FFrequency; }
  // Also the step of the arrow keys and page keys; 0 means steps of 1 with no snapping.
  void SetFrequency(int frequency);
  void SetRange(int minimum, int maximum) { setRange(minimum, maximum); }

  // The value moved to the nearest multiple of the frequency, then into the range.
  int Snapped(int value) const;
  void SetValue(int value) { setValue(Snapped(value)); }
  int Value() const { return value(); }

  void SetStyleLookup(const QString& styleName);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF GrooveRect() const;
  double Fraction(int value) const;  // 0 at the start of the groove, 1 at its end
  int ValueAt(const QPointF& point) const;

  int FFrequency = 0;
  QColor FGrooveColor, FAccentColor, FThumbColor;
};

}  // namespace quorv
