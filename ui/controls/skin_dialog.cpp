#include "ui/controls/skin_dialog.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPainter>
#include <QScreen>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/dialog_opener.h"
#include "ui/event_guard.h"
#include "ui/image_data_base.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"
#include "platform/x11_compositing.h"

namespace quorv {
namespace {
constexpr int kBackgroundMargin = 5;

// Whether what lies under the window shows through its translucent margin. On an X screen
// without a compositing manager it does not: the margin would be drawn as a black band.
bool TranslucencyShows() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  return platform::X11CompositingManagerRunning().value_or(false);
}
}  // namespace

TSkinDialog::TSkinDialog(const QSize& clientSize, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  // The opener is remembered now: by the time the dialog shows, the dialog is the active window.
  FOpener = DialogOpener(parent);
  // Without translucency the window is cut to its background picture: no margin at all.
  FTranslucent = TranslucencyShows();
  setAttribute(Qt::WA_TranslucentBackground, FTranslucent);
  setFixedSize(clientSize);
  setModal(true);
  ApplySkinStyle(this);

  FBackground = new TSkinImage(this);
  FBackground->setObjectName(QStringLiteral("ImageBack"));
  FBackground->setGeometry(rect().adjusted(kBackgroundMargin, kBackgroundMargin, -kBackgroundMargin,
                                           -kBackgroundMargin));
  FBackground->lower();
  FBackground->Bitmap().OnChange = [this] { update(); };
  if (!FTranslucent) setMask(QRegion(FBackground->geometry()));

  FCloseButton = new TSkinButton(this);
  FCloseButton->setObjectName(QStringLiteral("BtnClose"));
  FCloseButton->setAccessibleName(Translate(QStringLiteral("CLOSE")));
  FCloseButton->SetModalResult(kModalCancel);
  FCloseButton->setGeometry(width() - 40, 12, 23, 22);
  FCloseButton->hide();
}

int TSkinDialog::ShowModal() { return exec() == kModalOk ? kModalOk : kModalCancel; }

void TSkinDialog::done(int result) { QDialog::done(result == kModalOk ? kModalOk : kModalCancel); }

TSkinButton* TSkinDialog::AddSkinButton(const QString& text, int modalResult, const QRect& geometry,
                                        TImageDataBase& store) {
  auto* button = new TSkinButton(Translate(text), this);
  button->setGeometry(geometry);
  button->SetModalResult(modalResult);
  button->SetStyleLookup(QStringLiteral("MyStateBtn"));
  button->setFont(SkinFont(QStringLiteral("Myriad Pro"), 14, true));
  AssignStateImages(store, *button, QStringLiteral("ok-1.png"), QStringLiteral("ok-2.png"),
                    QStringLiteral("ok-3.png"), QStringLiteral("buttons"));
  return button;
}

TSkinLabel* TSkinDialog::AddTitle(const QString& text, const QRect& geometry) {
  auto* title = new TSkinLabel(Translate(text), this);
  title->setGeometry(geometry);
  title->setAlignment(Qt::AlignCenter);
  title->SetStyleLookup(QStringLiteral("wlabel"));
  title->setFont(SkinFont(QStringLiteral("Futura Std Medium"), 16, true, true));
  return title;
}

void TSkinDialog::LoadBackground(TImageDataBase& store, const QString& name) {
  store.AssignIMAGE(FBackground->Bitmap(), name, QStringLiteral("background"), QString());
}

void TSkinDialog::SetKeyButtons(QAbstractButton* defaultButton, QAbstractButton* cancelButton) {
  FDefaultButton = defaultButton;
  FCancelButton = cancelButton;
}

void TSkinDialog::SetTabStops(const QList<QWidget*>& order) {
  FTabStops.clear();
  for (QWidget* control : order) FTabStops.append({control, control->focusPolicy()});
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  SetKeysCaptured(FKeysCaptured);
}

void TSkinDialog::SetKeysCaptured(bool captured) {
  FKeysCaptured = captured;
  for (const TTabStop& stop : FTabStops) {
    if (!stop.Control) continue;
    // A control that takes a click keeps taking it; Tab reaches it only outside a capture.
    const bool clicks = stop.Captured & Qt::ClickFocus;
    const Qt::FocusPolicy free = clicks ? Qt::StrongFocus : Qt::TabFocus;
    stop.Control->setFocusPolicy(captured ? stop.Captured : free);
  }
}

bool TSkinDialog::focusNextPrevChild(bool next) {
  // Every child passes Tab up to its window: during a capture it is a key to capture.
  if (FKeysCaptured) return true;
  return QDialog::focusNextPrevChild(next);
}

namespace {

// Return presses a focused push button (one that stays pressed too, as RECORD); on a
// choice or an option box it is the dialog's, as on the desktop's dialogs.
bool IsPushButton(const QAbstractButton* button) {
  if (const auto* skin = qobject_cast<const TSkinButton*>(button)) return !skin->ReadAsCheckBox();
  return !button->isCheckable();
}

bool IsReturn(const QKeyEvent* event) { return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter; }

// A box the user types text or a number into: Return there is the box's.
bool EditsText(const QObject* object) {
  if (const auto* line = qobject_cast<const QLineEdit*>(object)) return !line->isReadOnly();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(object)) return !spin->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object)) return !plain->isReadOnly();
  if (const auto* rich = qobject_cast<const QTextEdit*>(object)) return !rich->isReadOnly();
  return false;
}

}  // namespace

void TSkinDialog::WatchEditingBoxes() {
  // A box may pass Return on after it handled it (a number box commits its value and
  // ignores the key; the macro manager's delay box even hides itself and moves the focus),
  // so where the key was typed is noted as it arrives at the box.
  for (QWidget* child : findChildren<QWidget*>()) {
    if (EditsText(child)) child->installEventFilter(this);
  }
}

bool TSkinDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && EditsText(watched)) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (IsReturn(key)) {
      FBoxReturn = key;
      FBoxReturnTime = key->timestamp();
    }
  } else if (event->type() == QEvent::KeyRelease && EditsText(watched)) {
    // A box that kept its Return never passed it on: the note must not outlive that key,
    // or a later Return (a new event at the same address and time) would count as typed.
    FBoxReturn = nullptr;
  }
  return QDialog::eventFilter(watched, event);
}

bool TSkinDialog::TypedIntoABox(const QKeyEvent* event) const {
  return event == FBoxReturn && event->timestamp() == FBoxReturnTime;
}

void TSkinDialog::PressKeyButton(QAbstractButton* button) {
  if (button && button->isVisible() && button->isEnabled()) button->click();
}

void TSkinDialog::keyPressEvent(QKeyEvent* event) {
  // The keys played into a capture reach this window as well; none of them may act on it.
  if (FKeysCaptured) {
    event->accept();
    return;
  }
  const bool keyButtons = FDefaultButton || FCancelButton;
  if (event->key() == Qt::Key_Escape || IsReturn(event)) {
    // Taken here in every case: QDialog's own handling would reject the dialog on Escape.
    // A held key presses nothing again, so it cannot run on into the next window.
    event->accept();
    const bool typedIntoABox = TypedIntoABox(event);
    FBoxReturn = nullptr;
    if (!keyButtons || event->isAutoRepeat() || typedIntoABox) return;
    if (event->key() == Qt::Key_Escape) return PressKeyButton(FCancelButton);
    auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
    const bool pushButton = focused && isAncestorOf(focused) && IsPushButton(focused);
    PressKeyButton(pushButton ? focused : FDefaultButton.data());
    return;
  }
  QDialog::keyPressEvent(event);
}

void TSkinDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    FDragging = true;
    FDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

void TSkinDialog::mouseMoveEvent(QMouseEvent* event) {
  if (FDragging && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - FDragOffset);
    FPlaced = true;
    event->accept();
    return;
  }
  QDialog::mouseMoveEvent(event);
}

void TSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
  FDragging = false;
  QDialog::mouseReleaseEvent(event);
}

void TSkinDialog::CentreOnOpener() {
  QRect around;
  if (FOpener && FOpener != this && FOpener->isVisible()) {
    around = FOpener->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    around = screen->availableGeometry();
  }
  if (around.isValid()) {
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(around.center());
    move(placed.topLeft());
  }
}

void TSkinDialog::setVisible(bool visible) {
  if (visible && !isVisible()) PrepareToOpen();
  QDialog::setVisible(visible);
}

void TSkinDialog::PrepareToOpen() {
  // The place is set while the dialog has no native window yet, so the window is made
  // where it is to appear. Moved once it exists but before it is mapped, a frameless
  // window asks the window manager to configure it, and Qt reads its position back at
  // whatever moment it gets to the answer: with openbox that may be after the window went
  // into the manager's frame and before the frame went to its place, and the dialog then
  // believes it sits at (0,0), maps its controls there for the accessibility interface and
  // opens its menus hundreds of pixels away. The manager sends no correction, since the
  // window ends where it asked to be.
  if (!FPlaced) {
    CentreOnOpener();
    FPlaced = true;
  }
  MakeTransientFor(*this, FOpener);
  WatchEditingBoxes();
}

void TSkinDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window system shows a restored dialog again (a spontaneous show): that is no opening.
  if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

void TSkinDialog::resizeEvent(QResizeEvent* event) {
  FBackground->setGeometry(rect().adjusted(kBackgroundMargin, kBackgroundMargin, -kBackgroundMargin,
                                           -kBackgroundMargin));
  if (!FTranslucent) setMask(QRegion(FBackground->geometry()));
  QDialog::resizeEvent(event);
}

void TSkinDialog::paintEvent(QPaintEvent*) {
  if (!FBackground->Bitmap().IsEmpty()) return;
  // No skin picture: a plain dark panel in the skin's colours.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF panel = QRectF(FBackground->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(panel.topLeft(), panel.bottomLeft());
  fill.setColorAt(0, skin::kPanel);
  fill.setColorAt(1, skin::kWindow);
  painter.setPen(QPen(skin::kAccent, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(panel, 6, 6);
}

bool ForceForegroundWindow(QWidget* window) {
  if (!window) return false;
  if (window->isMinimized()) window->showNormal();
  if (window->isActiveWindow()) return true;
  window->raise();
  window->activateWindow();
  return window->isActiveWindow();
}

}  // namespace quorv
