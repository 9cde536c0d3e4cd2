/*
 * Shared base of the skinned check box and radio button. The constructor installs a screen-reader
 * factory once per process and sets up the look. Painting draws either the skin's picture for the
 * current state or the subclass's drawn indicator, then the text, fitted through FTextFit, with a
 * dotted focus frame around it.
 */
#include "ui/controls/skin_indicator_button.h"

#include <QPainter>

#include "ui/controls/click_accessible.h"
#include "ui/controls/text_fit.h"
#include "ui/skin_style.h"

namespace quorv {
namespace {

// A check box to a screen reader (the radio button tells itself as one of its own kind,
// skin_radio.cpp). Its toggle is the click, so what a click on it runs runs (Qt's own
// toggle would only flip the box and emit no clicked()).
QAccessibleInterface* IndicatorAccessibleFactory(const QString& className, QObject* object) {
  // Only objects whose exact class is TSkinIndicatorButton are matched here; subclasses report
  // their own class names and go to other factories.
  if (className == QLatin1String("quorv::TSkinIndicatorButton") && object && object->isWidgetType())
    return new TCheckBoxClickAccessible(static_cast<QAbstractButton*>(object));
  return nullptr;
}

}  // namespace

TSkinIndicatorButton::TSkinIndicatorButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  // A function-local static, so the factory is installed by the first button made and never again.
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(IndicatorAccessibleFactory);
    return true;
  }();
  (void)accessibleInstalled;
  FAccentColor = skin::kAccent;
  FBorderColor = skin::kBorder.lighter(130);
  setText(text);
  setCheckable(true);
  // Hover is needed for the enter and leave events that switch FHot.
  setAttribute(Qt::WA_Hover, true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // The pictures can be replaced after construction, so each change repaints the button.
  FBitmap.OnChange = [this] { update(); };
  FBitmapChecked.OnChange = [this] { update(); };
}

void TSkinIndicatorButton::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

QSize TSkinIndicatorButton::sizeHint() const {
  const QFontMetrics metrics(font());
  // With text, the width gains a 6-pixel gap plus the text's advance. Text 40 pixels wide gives 16
  // + 46 + 2 = 64; the height is at least 18.
  const int gap = text().isEmpty() ? 0 : 6 + metrics.horizontalAdvance(text());
  return {kIndicatorSize + gap + 2, qMax(kIndicatorSize + 2, metrics.height() + 2)};
}

bool TSkinIndicatorButton::TextFitsOwnFace() { return FTextFit.Fits(font(), text(), TextRoom(this).width()); }

void TSkinIndicatorButton::enterEvent(QEnterEvent* event) {
  FHot = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TSkinIndicatorButton::leaveEvent(QEvent* event) {
  FHot = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void TSkinIndicatorButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (!isEnabled()) painter.setOpacity(0.45);
  // The 16-pixel indicator sits 1 pixel in and is centred vertically; a 24-pixel button puts it at
  // y 4.
  const QRectF box(1, (height() - kIndicatorSize) / 2.0, kIndicatorSize, kIndicatorSize);
  const TvgBitmap& picture = isChecked() ? FBitmapChecked : FBitmap;
  if (picture.IsEmpty()) {
    // With no picture, the subclass draws the indicator, lit while hovered or pressed.
    DrawIndicator(painter, box, FHot || isDown());
  } else {
    picture.DrawStretched(painter, box);
  }
  if (text().isEmpty()) return;
  const QRect textBox = TextRoom(this);
  constexpr Qt::Alignment kAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  // FTextFit works out how the text fits the room; DrawFittedText then draws exactly that layout.
  const TTextFit::TDrawn& drawn = FTextFit.For(font(), text(), textBox, kAlignment, GroupShrinks());
  painter.setPen(palette().color(QPalette::ButtonText));
  DrawFittedText(painter, textBox, kAlignment, drawn);
  if (hasFocus()) {
    painter.setPen(QPen(FAccentColor, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The focus frame surrounds the text only, not the indicator.
    painter.drawRect(QRectF(textBox).adjusted(-2, 1.5, -0.5, -1.5));
  }
}

}  // namespace quorv
