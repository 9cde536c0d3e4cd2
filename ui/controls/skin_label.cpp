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

bool TSkinLabel::TextFitsOwnFace() {
  const QRect room = TextRoom(this);
  if (room.isEmpty() || text().contains(u'\n')) return true;
  return FTextFit.Fits(font(), text(), room.width());
}

void TSkinLabel::paintEvent(QPaintEvent* event) {
  // A one-line text that outgrows the label (a long translation) is drawn one step smaller,
  // and cut only when that is not enough; everything else is the label's own drawing.
  const QRect room = TextRoom(this);
  if (room.isEmpty() || text().contains(u'\n')) {
    QLabel::paintEvent(event);
    return;
  }
  const TTextFit::TDrawn& drawn = FTextFit.For(font(), text(), room, alignment(), GroupShrinks());
  if (!drawn.Shrunk) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.45);
  painter.setPen(palette().color(foregroundRole()));
  DrawFittedText(painter, room, alignment(), drawn);
}

}  // namespace quorv
