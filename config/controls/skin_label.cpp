/*
 * Builds a plain-text label with a see-through background whose skin style is chosen by name.
 */
#include "config/controls/skin_label.h"

#include "config/skin_style.h"

namespace quorv {

TSkinLabel::TSkinLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TranslucentBackground, true);
}

void TSkinLabel::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

}  // namespace quorv
