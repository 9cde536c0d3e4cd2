#include "ui/controls/skin_button.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "ui/controls/click_accessible.h"
#include "ui/controls/text_fit.h"
#include "ui/skin_style.h"

namespace quorv {
namespace {

// Its action is the button's click (click_accessible.h), offered as toggle on a button that
// stays pressed (profile, tab).
class TSkinButtonAccessible : public TButtonClickAccessible {
 public:
  explicit TSkinButtonAccessible(TSkinButton* button) : TButtonClickAccessible(button, QAccessible::Button) {
    addControllingSignal(QStringLiteral("clicked(bool)"));
  }
  QAccessible::Role role() const override {
    return Button()->ReadAsCheckBox() ? QAccessible::CheckBox : QAccessible::Button;
  }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? Button()->text() : name;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = Button()->StaysPressed();
    s.checked = Button()->IsPressed() != Button()->PressedMeansOff();
    s.pressed = Button()->isDown();
    return s;
  }
  // The menu opened from the button, after its own children, while it is open.
  int childCount() const override { return QAccessibleWidget::childCount() + (OpenMenu() ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    QObject* menu = OpenMenu();
    return index == own && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child && child->object() && child->object() == OpenMenu()) return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
  }

 protected:
  QString ClickActionName() const override { return Button()->StaysPressed() ? toggleAction() : pressAction(); }

 private:
  QObject* OpenMenu() const { return widget()->property(kOpenMenuProperty).value<QObject*>(); }
  TSkinButton* Button() const { return static_cast<TSkinButton*>(widget()); }
};

QAccessibleInterface* ButtonAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("quorv::TSkinButton") && object && object->isWidgetType())
    return new TSkinButtonAccessible(static_cast<TSkinButton*>(object));
  return nullptr;
}

}  // namespace

TSkinButton::TSkinButton(QWidget* parent) : QAbstractButton(parent) { Init(); }

TSkinButton::TSkinButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  Init();
  setText(text);
}

void TSkinButton::Init() {
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(ButtonAccessibleFactory);
    return true;
  }();
  (void)accessibleInstalled;
  FFaceColor = skin::kFace;
  FBorderColor = skin::kBorder;
  FAccentColor = skin::kAccent;
  setAttribute(Qt::WA_Hover, true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  for (TvgBitmap* bitmap : {&FBitmap, &FBitmapHot, &FBitmapDown}) {
    bitmap->OnChange = [this] { update(); };
  }
  // Connected first, but the dialog closes only after the event loop comes back, so the
  // window's own click handlers still see every control as the user left it.
  connect(this, &QAbstractButton::clicked, this, &TSkinButton::CloseDialogWithModalResult);
}

void TSkinButton::CloseDialogWithModalResult() {
  if (FModalResult == 0) return;
  QPointer<QDialog> dialog = qobject_cast<QDialog*>(window());
  if (!dialog) return;
  const int result = FModalResult;
  QMetaObject::invokeMethod(
      dialog, [dialog, result] { if (dialog) dialog->done(result); }, Qt::QueuedConnection);
}

void TSkinButton::SetStyleLookup(const QString& styleName) { SetSkinStyleName(this, styleName); }

void TSkinButton::SetTextMargins(const QMargins& margins) {
  FTextMargins = margins;
  update();
}

QRect TSkinButton::TextRect() const {
  // Without margins of its own, the text keeps clear of the pictures' rounded ends.
  if (FTextMargins.isNull()) return rect().adjusted(kButtonTextMargin, 0, -kButtonTextMargin, 0);
  return rect().marginsRemoved(FTextMargins);
}

bool TSkinButton::TextElided() const { return !TextFitsRoom(font(), text(), TextRect().width()); }

bool TSkinButton::TextFitsOwnFace() { return FTextFit.Fits(font(), text(), TextRect().width()); }

QSize TSkinButton::sizeHint() const {
  if (!FBitmap.IsEmpty()) return {FBitmap.Width(), FBitmap.Height()};
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 14};
}

bool TSkinButton::event(QEvent* event) {
  // A hint is the button's description for a screen reader unless it has one of its own; a
  // changed hint is told, so that a reader holding the old one reads it again.
  if (event->type() == QEvent::ToolTipChange && accessibleDescription().isEmpty()) {
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
  return QAbstractButton::event(event);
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
  if ((isDown() || isChecked()) && !FBitmapDown.IsEmpty()) return FBitmapDown;
  if ((FHot || isDown() || isChecked()) && !FBitmapHot.IsEmpty()) return FBitmapHot;
  return FBitmap;
}

void TSkinButton::DrawBuiltInFace(QPainter& painter) const {
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool down = isDown() || isChecked();
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  if (down && FDownFaceColor.isValid()) {
    fill.setColorAt(0, FDownFaceColor);
    fill.setColorAt(1, FDownFaceColor.darker(130));
  } else if (down) {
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
  if (!text().isEmpty()) {
    QRect textBox = TextRect();
    if (isDown()) textBox.translate(0, 1);
    const TTextFit::TDrawn& drawn = FTextFit.For(font(), text(), textBox, Qt::AlignCenter, GroupShrinks());
    painter.setPen(palette().color(QPalette::ButtonText));
    DrawFittedText(painter, textBox, Qt::AlignCenter, drawn);
  }
  if (hasFocus() && focusPolicy() != Qt::NoFocus) DrawFocusMark(painter);
}

void TSkinButton::DrawFocusMark(QPainter& painter) const {
  painter.setBrush(Qt::NoBrush);
  if (!text().isEmpty()) {
    painter.setPen(QPen(FAccentColor, 1, Qt::DotLine));
    painter.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 2, 2);
    return;
  }
  // A picture alone (the title bar's small signs, an option box, a tool) fills the middle of
  // the button: the mark runs along its edge, solid, so that it stays clear of the picture and
  // is seen at that size.
  painter.setPen(QPen(FAccentColor.lighter(130), 1));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

}  // namespace quorv
