#include "config/dialogs/fire_key_dialog.h"

#include "ui/controls/skin_button.h"
#include "ui/controls/text_fit.h"
#include "ui/controls/skin_edit.h"
#include "ui/controls/skin_expander.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_number_box.h"
#include "ui/controls/skin_radio.h"
#include "config/dialogs/key_capture_layout.h"
#include "ui/image_data_base.h"
#include "ui/skin_style.h"
#include "ui/language/translate.h"
#include "core/key_tables.h"
#include "core/range_error.h"

namespace quorv {
namespace {
constexpr int kInset = 5;
QRect At(int x, int y, int w, int h) { return QRect(x + kInset, y + kInset, w, h); }

constexpr int kCountMinimum = 1;
constexpr int kCountMaximum = 255;

std::uint16_t HidCodeOf(std::uint16_t key, std::uint16_t extended) {
  return CheckedNarrow<std::uint16_t>(KeyCodeToHidCode(key, extended), "fire key usage");
}

TSkinLabel* NewOptionLabel(const QString& text, QWidget* parent, const QRect& geometry) {
  auto* label = new TSkinLabel(Translate(text), parent);
  label->setGeometry(geometry);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->SetStyleLookup(QStringLiteral("mylabel"));
  label->setFont(SkinFont(QStringLiteral("Myriad Pro"), 13, true));
  return label;
}

TSkinNumberBox* NewCountBox(QWidget* parent, const QRect& geometry, const QString& name) {
  auto* box = new TSkinNumberBox(parent);
  box->setGeometry(geometry);
  box->SetRange(kCountMinimum, kCountMaximum);
  box->SetStyleLookup(QStringLiteral("NewTextBox"));
  box->setFont(SkinFont(QStringLiteral("Myriad Pro"), 14, true));
  box->setAlignment(Qt::AlignCenter);
  box->setAccessibleName(name);
  box->setFocusPolicy(Qt::ClickFocus);
  return box;
}

TSkinExpander* NewExpander(const QString& text, QWidget* parent, const QRect& geometry) {
  auto* expander = new TSkinExpander(Translate(text), parent);
  expander->setGeometry(geometry);
  expander->SetStyleLookup(QStringLiteral("myexpanderstyle"));
  expander->setFont(SkinFont(QStringLiteral("Myriad Pro"), 13, true));
  return expander;
}

}  // namespace

TFrmFire::TFrmFire(TImageDataBase& store, QWidget* parent) : TSkinDialog(QSize(478, 292), parent) {
  setObjectName(QStringLiteral("FrmFire"));
  LabelTitle = AddTitle(QStringLiteral("FIRE SETTINGS"), At(40, 22, 388, 40));
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelTitle->setFont(SkinFont(QStringLiteral("Futura Std Medium"), 21, true, true));
  setWindowTitle(LabelTitle->text());

  Expander1 = NewExpander(QStringLiteral("Type"), this, At(14, 90, 246, 110));
  Expander1->setObjectName(QStringLiteral("Expander1"));
  QWidget* type = Expander1->Content();
  TSkinRadioButton** radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
  const char* radioTexts[] = {"L", "R", "M", "Keyboard Key:"};
  const QRect radioPlaces[] = {{8, 11, 60, 22}, {84, 11, 60, 22}, {160, 11, 60, 22}, {8, 50, 128, 22}};
  for (int i = 0; i < 4; ++i) {
    auto* radio = new TSkinRadioButton(Translate(QString::fromLatin1(radioTexts[i])), type);
    radio->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
    radio->setGeometry(radioPlaces[i]);
    radio->SetGroupName(QStringLiteral("RadioType"));
    radio->SetStyleLookup(QStringLiteral("MyRadioRATENEW"));
    radio->setFont(SkinFont(QStringLiteral("Myriad Pro"), 12, true));
    // Keys typed while the dialog captures must not toggle the choice; outside a capture
    // Tab reaches it (SetTabStops).
    radio->setFocusPolicy(Qt::NoFocus);
    *radios[i] = radio;
  }
  TextSingle = NewCapturedKeyBox(type, QRect(138, 48, 100, 27));
  TextSingle->setObjectName(QStringLiteral("TextSingle"));
  TextSingle->setAccessibleName(RadioButton4->text());
  RadioButton1->setChecked(true);
  TextSingle->setEnabled(false);  // as the change handler leaves it for a mouse button

  Expander2 = NewExpander(QStringLiteral("Options"), this, At(266, 90, 188, 110));
  Expander2->setObjectName(QStringLiteral("Expander2"));
  QWidget* options = Expander2->Content();
  LabelFire = NewOptionLabel(QStringLiteral("Fire(times):"), options, QRect(2, 9, 96, 27));
  LabelFire->setObjectName(QStringLiteral("LabelFire"));
  NumBoxFire = NewCountBox(options, QRect(104, 9, 72, 27), LabelFire->text());
  NumBoxFire->setObjectName(QStringLiteral("NumBoxFire"));
  NumBoxFire->SetValue(kDefaultFireCount);
  Label3 = NewOptionLabel(QStringLiteral("Delay(ms):"), options, QRect(2, 48, 96, 27));
  Label3->setObjectName(QStringLiteral("Label3"));
  NumboxDelay = NewCountBox(options, QRect(104, 48, 72, 27), Label3->text());
  NumboxDelay->setObjectName(QStringLiteral("NumboxDelay"));
  NumboxDelay->SetValue(kDefaultFireDelay);

  BTNOK = AddSkinButton(QStringLiteral("OK"), kModalOk, At(130, 210, 94, 34), store);
  BTNOK->setObjectName(QStringLiteral("BTNOK"));
  BTNOK->setFocusPolicy(Qt::NoFocus);
  BTNCANCEL = AddSkinButton(QStringLiteral("CANCEL"), kModalCancel, At(226, 210, 100, 34), store);
  BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
  BTNCANCEL->setFocusPolicy(Qt::NoFocus);
  ShareTextSize(this, {BTNOK, BTNCANCEL});
  CloseButton()->setFocusPolicy(Qt::NoFocus);
  // Outside a capture (a mouse button chosen) the dialog is used as any other: Tab goes
  // through the choices, the counts and the buttons, Escape cancels and Return answers.
  SetTabStops({RadioButton1, RadioButton2, RadioButton3, RadioButton4, NumBoxFire, NumboxDelay, BTNOK, BTNCANCEL});
  SetKeyButtons(BTNOK, BTNCANCEL);
  LoadBackground(store, QStringLiteral("dlg-back.png"));

  connect(BTNOK, &QAbstractButton::clicked, this, &TFrmFire::BTNOKClick);
  for (TSkinRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
    connect(radio, &QAbstractButton::toggled, this, [this, radio] { doFireTypeChanged(radio); });
  }
  uiHook1.OnRecordKeyboardSingleKey = [this](auto key, auto scan, auto state, auto extended, const auto& text,
                                             auto& blocked) {
    uiHook1RecordKeyboardSingleKey(key, scan, state, extended, text, blocked);
  };
}

void TFrmFire::FormShow() {
  switch (FAdvFireKeyInfo.KeyCode) {
    case kFireLeftButton: RadioButton1->setChecked(true); break;
    case kFireRightButton: RadioButton2->setChecked(true); break;
    case kFireMiddleButton: RadioButton3->setChecked(true); break;
    default: {
      RadioButton4->setChecked(true);
      const TSINGLEKEYINFO& key = FAdvFireKeyInfo.KeyValue;
      TextSingle->setText(QString::fromStdString(KeyCodeToDescription(key.nKeyValue1, key.nKey1Extended)));
      uiHook1.StopRecordKeyboardSingleKey();
      uiHook1.RecordKeyboardSingleKey();
      break;
    }
  }
  if (FAdvFireKeyInfo.nLoopCount != 0) {
    NumBoxFire->SetValue(FAdvFireKeyInfo.nLoopCount);
    NumboxDelay->SetValue(FAdvFireKeyInfo.DelyValue);
  } else {
    NumBoxFire->SetValue(kDefaultFireCount);
    NumboxDelay->SetValue(kDefaultFireDelay);
  }
}

void TFrmFire::doFireTypeChanged(TSkinRadioButton* Sender) {
  // Runs for the choice that lost its selection first and for the new one last, so the
  // new choice decides.
  // Released first: a key box losing the focus as it is disabled hands it on by Tab order.
  SetKeysCaptured(false);
  TextSingle->setEnabled(false);
  uiHook1.StopRecordKeyboardSingleKey();
  if (Sender == RadioButton1) FAdvFireKeyInfo.KeyCode = kFireLeftButton;
  else if (Sender == RadioButton2) FAdvFireKeyInfo.KeyCode = kFireRightButton;
  else if (Sender == RadioButton3) FAdvFireKeyInfo.KeyCode = kFireMiddleButton;
  else if (Sender == RadioButton4) {
    TextSingle->setEnabled(true);
    uiHook1.RecordKeyboardSingleKey();
    // The key captured before is kept when the user goes to a mouse button and back.
    const TSINGLEKEYINFO& key = FAdvFireKeyInfo.KeyValue;
    FAdvFireKeyInfo.KeyCode = key.nKeyValue1 != 0 ? HidCodeOf(key.nKeyValue1, key.nKey1Extended) : 0;
    // Keys now go to the capture, not into a count box that had the focus.
    if (RadioButton4->isChecked()) TextSingle->setFocus(Qt::OtherFocusReason);
  }
  SetKeysCaptured(RadioButton4->isChecked());
}

bool TFrmFire::CountBoxHasFocus() const {
  const QWidget* focused = focusWidget();
  if (!focused) return false;
  for (const QWidget* box : {static_cast<const QWidget*>(NumBoxFire), static_cast<const QWidget*>(NumboxDelay)}) {
    if (focused == box || box->isAncestorOf(focused)) return true;
  }
  return false;
}

void TFrmFire::uiHook1RecordKeyboardSingleKey(std::uint16_t Key, std::uint32_t, std::uint16_t,
                                              std::uint16_t AKeyExtended, const std::string& SingleKeyString,
                                              std::uint8_t&) {
  // The hook sees every key of the keyboard, those typed into this window too: digits
  // typed into a count box are the count, not the fire key.
  if (CountBoxHasFocus()) return;
  TextSingle->setText(QString::fromStdString(SingleKeyString));
  FAdvFireKeyInfo.KeyValue.nKeyValue1 = Key;
  FAdvFireKeyInfo.KeyValue.nKey1Extended = AKeyExtended;
  FAdvFireKeyInfo.KeyCode = HidCodeOf(Key, AKeyExtended);
}

void TFrmFire::BTNOKClick() {
  // The buttons never take the focus, so text typed into a box may not be committed yet.
  NumBoxFire->interpretText();
  NumboxDelay->interpretText();
  FAdvFireKeyInfo.nLoopCount = CheckedNarrow<std::uint16_t>(NumBoxFire->Value(), "fire count");
  FAdvFireKeyInfo.DelyValue = CheckedNarrow<std::uint16_t>(NumboxDelay->Value(), "fire delay");
}

int EditFireKey(TADVANCEDFIREKEYINFO& fireKey) {
  TFrmFire dialog(ImageDataBase());
  dialog.FAdvFireKeyInfo = fireKey;
  const int result = dialog.ShowModal();
  dialog.uiHook1.StopRecordKeyboardSingleKey();
  fireKey = dialog.FAdvFireKeyInfo;
  return result;
}

}  // namespace quorv
