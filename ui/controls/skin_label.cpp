#include "ui/controls/skin_label.h"

#include <QPainter>

#include "ui/controls/text_fit.h"
#include "ui/skin_style.h"

namespace quorv {

TSkinLabel::TSkinLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_TranslucentBackground, true);
}

void TSkinLabel::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

void TSkinLabel::paintEvent(QPaintEvent* event) {
  // A one-line text that outgrows the label (a long translation) is drawn one step smaller,
  // and cut only when that is not enough; everything else is the label's own drawing.
  const QRect room = TextRoom(this);
  if (room.isEmpty() || text().contains(u'\n') || QFontMetrics(font()).horizontalAdvance(text()) <= room.width()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.45);
  painter.setFont(FittingFont(font(), text(), room.width()));
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(room, static_cast<int>(alignment()) | Qt::TextSingleLine, FittedText(font(), text(), room.width()));
}

}  // namespace quorv
