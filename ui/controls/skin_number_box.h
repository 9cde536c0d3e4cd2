#pragma once
// TSkinNumberBox: a whole-number box with no up/down buttons. Every value it is given is
// clamped to Min..Max (setting 0 into a box of 1..255 shows 1), typed values too: typing
// is limited to digits, and a typed number beyond the range becomes the nearest bound when
// it is taken (Return, leaving the box, interpretText), so 300 in a box of 1..255 is 255,
// not the 30 that refusing the last digit would leave. A QSpinBox underneath, so the arrow
// keys and the accessibility layer's value work.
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

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
};

}  // namespace quorv
