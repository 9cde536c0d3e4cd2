#include "ui/controls/skin_number_box.h"

#include <algorithm>

#include "ui/skin_style.h"

namespace quorv {

TSkinNumberBox::TSkinNumberBox(QWidget* parent) : QSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setAccelerated(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(false);
}

void TSkinNumberBox::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

namespace {

// Digits only (a minus sign first when the range has negative numbers), and never more
// digits than an int holds, so what is typed always reads as a number.
bool IsTypedNumber(const QString& text, bool negativeAllowed) {
  const int start = negativeAllowed && text.startsWith(QLatin1Char('-')) ? 1 : 0;
  const int digits = static_cast<int>(text.size()) - start;
  if (digits > 9) return false;
  for (int i = start; i < text.size(); ++i) {
    if (!text.at(i).isDigit() || text.at(i).unicode() > '9') return false;
  }
  return true;
}

}  // namespace

QValidator::State TSkinNumberBox::validate(QString& input, int& pos) const {
  const QString text = input.trimmed();
  if (!IsTypedNumber(text, minimum() < 0)) return QValidator::Invalid;
  bool ok = false;
  const int typed = text.toInt(&ok);
  if (!ok) return QValidator::Intermediate;  // empty or a lone minus sign
  (void)pos;
  return typed >= minimum() && typed <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void TSkinNumberBox::fixup(QString& input) const {
  bool ok = false;
  const int typed = input.trimmed().toInt(&ok);
  // An empty box keeps its value: Qt puts the last value back.
  if (!ok) return;
  input = QString::number(std::clamp(typed, minimum(), maximum()));
}

}  // namespace quorv
