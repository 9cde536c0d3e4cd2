/*
 * A drop-down choice box that never takes the keyboard focus and swallows every key press, so only
 * the mouse changes the choice.
 */
#include "ui/controls/skin_popup_box.h"

#include <QKeyEvent>

#include "ui/skin_style.h"

namespace quorv {

TSkinPopupBox::TSkinPopupBox(QWidget* parent) : QComboBox(parent) {
  setFocusPolicy(Qt::NoFocus);
  setEditable(false);
}

// An out-of-range index, for example 5 in a box of 3 items, shows no choice.
void TSkinPopupBox::SetItemIndex(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

void TSkinPopupBox::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

// Accepted without being passed on, so the keys neither change the choice nor reach the parent.
void TSkinPopupBox::keyPressEvent(QKeyEvent* event) { event->accept(); }

}  // namespace quorv
