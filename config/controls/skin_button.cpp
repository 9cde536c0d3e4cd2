/*
 * A Qt button painted from skin bitmaps for its normal, hot and down states, or with a built-in
 * gradient face when the bitmap for the state is empty. Hover events keep FHot, which together
 * with isDown and isChecked chooses the picture. The text is centred on the picture, with a dotted
 * frame when the button has focus. A click on a button with a nonzero FModalResult ends its dialog
 * with that result.
 */
#include "config/controls/skin_button.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "config/skin_style.h"

namespace quorv {

TSkinButton::TSkinButton(QWidget* parent) : QAbstractButton(parent) { Init(); }

TSkinButton::TSkinButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  Init();
  setText(text);
}

void TSkinButton::Init() {
  FFaceColor = skin::kFace;
  FBorderColor = skin::kBorder;
  FAccentColor = skin::kAccent;
  setAttribute(Qt::WA_Hover, true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  for (TvgBitmap* bitmap : {&FBitmap, &FBitmapHot, &FBitmapDown}) {
    // Any change to one of the three bitmaps repaints the button.
    bitmap->OnChange = [this] { update(); };
  }
  // Connected first, but the dialog closes only after the event loop comes back, so the
  // window's own click handlers still see every control as the user left it.
  connect(this, &QAbstractButton::clicked, this, &TSkinButton::CloseDialogWithModalResult);
}

void TSkinButton::CloseDialogWithModalResult() {
  // Zero means the button does not close its window.
  if (FModalResult == 0) return;
  // Held weakly and tested again in the queued call, since the dialog may be gone by then.
  QPointer<QDialog> dialog = qobject_cast<QDialog*>(window());
  if (!dialog) return;
  const int result = FModalResult;
  QMetaObject::invokeMethod(
      dialog, [dialog, result] { if (dialog) dialog->done(result); }, Qt::QueuedConnection);
}

void TSkinButton::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

QSize TSkinButton::sizeHint() const {
  // A bitmap button takes its normal bitmap's size. A text button gets 14 px on each side and 7 px
  // above and below: text 60 wide and 16 high gives 88 by 30.
  if (!FBitmap.IsEmpty()) return {FBitmap.Width(), FBitmap.Height()};
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 14};
}

void TSkinButton::enterEvent(QEnterEvent* event) {
  FHot = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TSkinButton::leaveEvent(QEvent* event) {
  FHot = false;
  update();
  QAbstractButton::leaveEvent(event);
}

const TvgBitmap& TSkinButton::PictureForState() const {
  // A pressed or checked button with no down bitmap falls back to the hot bitmap, then to the
  // normal one.
  if ((isDown() || isChecked()) && !FBitmapDown.IsEmpty()) return FBitmapDown;
  if ((FHot || isDown() || isChecked()) && !FBitmapHot.IsEmpty()) return FBitmapHot;
  return FBitmap;
}

void TSkinButton::DrawBuiltInFace(QPainter& painter) const {
  // Inset by half a pixel so the 1-px border falls on whole pixels inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool down = isDown() || isChecked();
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  if (down) {
    fill.setColorAt(0, FAccentColor.darker(150));
    fill.setColorAt(1, FAccentColor.darker(240));
  } else {
    fill.setColorAt(0, FFaceColor.lighter(125));
    fill.setColorAt(1, FFaceColor.darker(130));
  }
  painter.setPen(QPen((FHot || down) && isEnabled() ? FAccentColor : FBorderColor, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, 3, 3);
}

void TSkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (!isEnabled()) painter.setOpacity(0.45);
  const TvgBitmap& picture = PictureForState();
  if (picture.IsEmpty()) {
    DrawBuiltInFace(painter);
  } else {
    picture.DrawStretched(painter, rect());
  }
  if (text().isEmpty()) return;
  QRect textBox = rect();
  if (isDown()) textBox.translate(0, 1);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, text());
  if (hasFocus() && focusPolicy() != Qt::NoFocus) {
    painter.setPen(QPen(FAccentColor, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 2, 2);
  }
}

}  // namespace quorv
