#pragma once
// TSkinNumberBox: a whole-number box with no up/down buttons. Every value it is given is
// clamped to Min..Max (setting 0 into a box of 1..255 shows 1); typing is limited to
// digits within the range. A QSpinBox underneath, so the arrow keys and the accessibility
// layer's value work.
#include <QSpinBox>

namespace quorv {

class TSkinNumberBox : public QSpinBox {
  Q_OBJECT
 public:
  explicit TSkinNumberBox(QWidget* parent = nullptr);

  int Value() const { return value(); }
  void SetValue(int v) { setValue(v); }
  void SetRange(int minimum, int maximum) { setRange(minimum, maximum); }
  void SetStyleLookup(const QString& styleName);
};

}  // namespace quorv
