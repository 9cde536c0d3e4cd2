/*
 * Builds the create-macro dialog and returns the typed name cut to kMacroNameMaxLength. The name
 * goes into FMacroName only through BTNOKClick. That runs when OK is clicked, or when eventFilter
 * catches Return or Enter being released in the name box. AskMacroName reads the name back only
 * after a kModalOk result and returns an empty name for any other result. Each time the window
 * becomes active it is brought to the front, clicked at the name box's corner under X11, and the
 * box gets the focus.
 */
#include "config/dialogs/macro_name_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "ui/controls/skin_button.h"
#include "ui/controls/text_fit.h"
#include "ui/controls/skin_edit.h"
#include "ui/controls/skin_glow_effect.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/image_data_base.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"
#include "platform/pointer_click.h"

namespace quorv {
namespace {
constexpr int kInset = 5;
constexpr QRgb kGlowColor = 0xFF065CD5;
constexpr double kGlowSoftness = 0.6;
QRect At(int x, int y, int w, int h) { return QRect(x + kInset, y + kInset, w, h); }
}  // namespace

QString LimitMacroName(const QString& text) {
  if (text.size() <= kMacroNameMaxLength) return text;
  qsizetype length = kMacroNameMaxLength;
  // A cut at 50 units must not split a surrogate pair, so the cut moves back one unit when unit 50
  // is a high surrogate. For example, 49 letters followed by one emoji is 51 units, and the result
  // is the first 49 units.
  if (text.at(length - 1).isHighSurrogate()) --length;
  return text.left(length);
}

TFrmCreat::TFrmCreat(TImageDataBase& store, QWidget* parent) : TSkinDialog(QSize(478, 292), parent) {
  setObjectName(QStringLiteral("FrmCreat"));
  setWindowTitle(Translate(QStringLiteral("CREATE MACRO")));
  Label3 = AddTitle(QStringLiteral("CREATE MACRO"), At(50, 30, 368, 40));
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setFont(SkinFont(QStringLiteral("Futura Std Medium"), 21, true, true));

  Label4 = new TSkinLabel(Translate(QStringLiteral("NEW MACRO NAME:")), this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setGeometry(At(20, 112, 190, 25));
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label4->SetStyleLookup(QStringLiteral("mylabel"));
  Label4->setFont(SkinFont(QStringLiteral("Myriad Pro"), 16));

  TextboxMacroName = new TSkinEdit(this);
  TextboxMacroName->setObjectName(QStringLiteral("TextboxMacroName"));
  TextboxMacroName->setAccessibleName(Label4->text());
  TextboxMacroName->setGeometry(At(220, 112, 184, 25));
  TextboxMacroName->SetStyleLookup(QStringLiteral("Nametextboxstyle"));
  // The dialog filters the box's events, so its key releases reach eventFilter below before the
  // box sees them.
  TextboxMacroName->installEventFilter(this);

  BTNOK = AddSkinButton(QStringLiteral("OK"), kModalOk, At(130, 210, 94, 34), store);
  BTNOK->setObjectName(QStringLiteral("BTNOK"));
  connect(BTNOK, &QAbstractButton::clicked, this, &TFrmCreat::BTNOKClick);
  BTNCANCEL = AddSkinButton(QStringLiteral("CANCEL"), kModalCancel, At(226, 210, 100, 34), store);
  BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
  ShareTextSize(this, {BTNOK, BTNCANCEL});
  // Return typed into the name box is taken on its release (below), as the box always did.
  SetKeyButtons(BTNOK, BTNCANCEL);
  LoadBackground(store, QStringLiteral("dlg-back.png"));
  GlowEffect1 = new TSkinGlowEffect(BackgroundImage(), QColor::fromRgba(kGlowColor), kGlowSoftness);
  GlowEffect1->setObjectName(QStringLiteral("GlowEffect1"));

  // The tab order runs from the name box to OK to CANCEL.
  setTabOrder(TextboxMacroName, BTNOK);
  setTabOrder(BTNOK, BTNCANCEL);
}

void TFrmCreat::BTNOKClick() { FMacroName = LimitMacroName(TextboxMacroName->text()); }

bool TFrmCreat::eventFilter(QObject* watched, QEvent* event) {
  // Enter counts on its release, as the key-up handler of the name box always did.
  if (watched == TextboxMacroName && event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeated releases are ignored, so holding Enter down accepts the name once, on the real
    // release.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
      BTNOKClick();
      done(kModalOk);
      // The release is consumed here, so neither the box nor the base filter handles it a second
      // time.
      return true;
    }
  }
  return TSkinDialog::eventFilter(watched, event);
}

void TFrmCreat::FormActivate() {
  ForceForegroundWindow(this);
  // The click lands where the pointer is: it is played only while this dialog is the
  // active window and lies on top at the box's corner, so it can hit nothing else.
  if (isActiveWindow() && QGuiApplication::platformName() == QStringLiteral("xcb")) {
    const QPoint corner = TextboxMacroName->mapToGlobal(QPoint(0, 0));
    platform::ClickLeftOnWindowAt(static_cast<std::uintptr_t>(winId()), corner.x(), corner.y());
  }
  TextboxMacroName->setFocus(Qt::ActiveWindowFocusReason);
}

void TFrmCreat::changeEvent(QEvent* event) {
  // Only activation changes that leave this window active run FormActivate. Every event still goes
  // on to the base class.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  TSkinDialog::changeEvent(event);
}

void TFrmCreat::FormShow() { TextboxMacroName->setFocus(Qt::OtherFocusReason); }

int AskMacroName(QString& name) {
  TFrmCreat dialog(ImageDataBase());
  const int result = dialog.ShowModal();
  // OK is the only result that keeps the name. CANCEL or closing the window leaves the caller an
  // empty name.
  name = result == TSkinDialog::kModalOk ? dialog.FMacroName : QString();
  return result;
}

}  // namespace quorv
