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
  if (room.isEmpty() || text().contains(u'\n') || FTextFit.For(font(), text(), room.width()).Fits) {
    QLabel::paintEvent(event);
    return;
  }
  const TTextFit::TDrawn& drawn = FTextFit.For(font(), text(), room.width());
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.45);
  painter.setFont(drawn.Font);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(room, static_cast<int>(alignment()) | Qt::TextSingleLine, drawn.Text);
}

}  // namespace quorv
