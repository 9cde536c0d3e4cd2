/*
 * Sets up the number box: text out of range snaps to the nearest bound, and the value changes only
 * when editing ends.
 */
#include "config/controls/skin_number_box.h"

#include "config/skin_style.h"

namespace quorv {

TSkinNumberBox::TSkinNumberBox(QWidget* parent) : QSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setAccelerated(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(false);
}

void TSkinNumberBox::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

}  // namespace quorv
