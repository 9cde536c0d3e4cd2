/*
 * Configures the skin's line edit: framed, no macOS focus rectangle, styled by name through
 * SetSkinStyleName.
 */
#include "ui/controls/skin_edit.h"

#include "ui/skin_style.h"

namespace quorv {

TSkinEdit::TSkinEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(true);
  setAttribute(Qt::WA_MacShowFocusRect, false);
}

void TSkinEdit::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

}  // namespace quorv
