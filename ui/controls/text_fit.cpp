#include "ui/controls/text_fit.h"

#include <QFontMetrics>
#include <QPainter>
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

void TTextFit::Measure(const QFont& font, const QString& text, int width) {
  if (FMeasured && width == FWidth && text == FText && font == FFont) return;
  FMeasured = true;
  FFont = font;
  FText = text;
  FWidth = width;
  FOwn = FitText(font, text, width);
  FPlaced = false;
}

bool TTextFit::Fits(const QFont& font, const QString& text, int width) {
  Measure(font, text, width);
  return FOwn.Fits;
}

const TTextFit::TDrawn& TTextFit::For(const QFont& font, const QString& text, const QRect& room,
                                      Qt::Alignment alignment, bool withGroup) {
  Measure(font, text, room.width());
  if (FPlaced && room.size() == FRoom && alignment == FAlignment && withGroup == FWithGroup) return FDrawn;
  FPlaced = true;
  FRoom = room.size();
  FAlignment = alignment;
  FWithGroup = withGroup;
  FDrawn = FOwn;
  // A text that fits in a smaller face as well as in its own needs no cut there.
  if (withGroup && FOwn.Fits && !text.isEmpty()) FDrawn.Font = OneStepSmaller(font);
  FDrawn.Shrunk = !text.isEmpty() && FDrawn.Font != font;
  if (!FDrawn.Shrunk) return FDrawn;
  // The baseline the control's own face has in the room, as the painter places a line of it,
  // so the smaller text stands on the line its unshrunk neighbours stand on.
  const QFontMetricsF own(font);
  const QRectF line = own.boundingRect(QRectF(QPointF(0, 0), QSizeF(FRoom)),
                                       static_cast<int>(alignment & Qt::AlignVertical_Mask) | Qt::AlignLeft |
                                           Qt::TextSingleLine,
                                       text);
  const qreal width = QFontMetricsF(FDrawn.Font).horizontalAdvance(FDrawn.Text);
  qreal x = 0;
  if (alignment & Qt::AlignHCenter) x = (FRoom.width() - width) / 2;
  else if (alignment & Qt::AlignRight) x = FRoom.width() - width;
  FDrawn.Start = QPointF(x, line.top() + own.ascent());
  return FDrawn;
}

void DrawFittedText(QPainter& painter, const QRect& room, Qt::Alignment alignment, const TTextFit::TDrawn& drawn) {
  painter.setFont(drawn.Font);
  if (drawn.Shrunk) painter.drawText(QPointF(room.topLeft()) + drawn.Start, drawn.Text);
  else painter.drawText(room, static_cast<int>(alignment) | Qt::TextSingleLine, drawn.Text);
}

void TTextFitMember::SetTextFitGroup(TTextFitGroup* group) { FTextFitGroup = group; }

bool TTextFitMember::GroupShrinks() const { return FTextFitGroup && FTextFitGroup->Shrinks(); }

void TTextFitGroup::Add(QWidget* member) {
  auto* fitting = dynamic_cast<TTextFitMember*>(member);
  if (!fitting) return;
  fitting->SetTextFitGroup(this);
  FMembers.emplace_back(member);
}

bool TTextFitGroup::Shrinks() {
  // Each member keeps its own measurement, so asking again costs a comparison per member.
  bool shrinks = false;
  for (const QPointer<QWidget>& member : FMembers) {
    if (!member || member->isHidden()) continue;
    if (!dynamic_cast<TTextFitMember*>(member.data())->TextFitsOwnFace()) {
      shrinks = true;
      break;
    }
  }
  if (shrinks != FShrinks) {
    FShrinks = shrinks;
    // Members drawn before the change are drawn again in the size the row now has.
    for (const QPointer<QWidget>& member : FMembers)
      if (member) member->update();
  }
  return shrinks;
}

TTextFitGroup* ShareTextSize(QObject* owner, std::initializer_list<QWidget*> members) {
  auto* group = new TTextFitGroup(owner);
  for (QWidget* member : members) group->Add(member);
  return group;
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
