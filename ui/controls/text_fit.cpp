#include "ui/controls/text_fit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QtMath>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_indicator_button.h"

namespace quorv {
namespace {

// Between a check box's or radio button's indicator and its text.
constexpr int kIndicatorGap = 7;

int TextWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

}  // namespace

QFont OneStepSmaller(const QFont& font) {
  QFont smaller = font;
  if (font.pixelSize() > 0) {
    const int size = font.pixelSize();
    smaller.setPixelSize(qMax(1, qMin(size - 1, qRound(size * 0.9))));
  } else {
    const qreal size = font.pointSizeF();
    smaller.setPointSizeF(qMax(1.0, qMin(size - 1.0, size * 0.9)));
  }
  return smaller;
}

namespace {

// The one rule of fitting: the control's own face when the text fits, else one step
// smaller, and cut with "…" only when even that is not enough.
TTextFit::TDrawn FitText(const QFont& font, const QString& text, int room) {
  TTextFit::TDrawn drawn{font, text, true};
  if (text.isEmpty() || TextWidth(font, text) <= room) return drawn;
  drawn.Fits = false;
  drawn.Font = OneStepSmaller(font);
  const QFontMetrics smaller(drawn.Font);
  if (smaller.horizontalAdvance(text) > room) drawn.Text = smaller.elidedText(text, Qt::ElideRight, qMax(0, room));
  return drawn;
}

}  // namespace

QFont FittingFont(const QFont& font, const QString& text, int room) { return FitText(font, text, room).Font; }

bool TextFitsRoom(const QFont& font, const QString& text, int room) {
  return TextWidth(FittingFont(font, text, room), text) <= room;
}

QString FittedText(const QFont& font, const QString& text, int room) { return FitText(font, text, room).Text; }

const TTextFit::TDrawn& TTextFit::For(const QFont& font, const QString& text, int room) {
  if (FValid && room == FRoom && text == FText && font == FFont) return FDrawn;
  FValid = true;
  FFont = font;
  FText = text;
  FRoom = room;
  FDrawn = FitText(font, text, room);
  return FDrawn;
}

QRect TextRoom(const QWidget* control) {
  if (!control) return {};
  if (const auto* button = qobject_cast<const TSkinButton*>(control)) return button->TextRect();
  if (qobject_cast<const TSkinIndicatorButton*>(control)) {
    return control->rect().adjusted(TSkinIndicatorButton::kIndicatorSize + kIndicatorGap, 0, 0, 0);
  }
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->wordWrap() || !label->pixmap().isNull()) return {};
    const int indent = label->indent() > 0 ? label->indent() : 0;
    return label->contentsRect().adjusted(label->margin() + indent, label->margin(), -label->margin(), -label->margin());
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
    // The grey hint text of an empty box: its frame and the style's padding stay clear.
    return edit->contentsRect().adjusted(8, 0, -8, 0);
  }
  return {};
}

}  // namespace quorv
