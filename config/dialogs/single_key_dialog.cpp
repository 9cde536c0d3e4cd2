/*
 * Builds the single-key dialog on the shared key-capture layout and keeps the captured key in
 * FSingleKey. The hook starts recording in FormShow and stops in FormClose. done calls FormClose
 * before the base class closes the dialog, so recording ends however the dialog is closed. Each
 * captured event overwrites both the box's text and the record. EditSingleKey fills the working
 * copy from the caller's record, shows that key, runs the dialog modally and copies the working
 * copy back.
 */
#include "config/dialogs/single_key_dialog.h"

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit.h"
#include "ui/controls/skin_label.h"
#include "config/dialogs/key_capture_layout.h"
#include "ui/image_data_base.h"
#include "core/key_tables.h"

namespace quorv {

QString SingleKeyText(const TSINGLEKEYINFO& key) {
  return QString::fromStdString(KeyCodeToDescription(key.nKeyValue1, key.nKey1Extended));
}

TFrmSingleKey::TFrmSingleKey(TImageDataBase& store, QWidget* parent) : TSkinDialog(QSize(478, 292), parent) {
  setObjectName(QStringLiteral("FrmSingleKey"));
  const TKeyCaptureControls c =
      BuildKeyCaptureLayout(*this, store, QStringLiteral("ASSIGN ONE KEYBOARD KEY"),
                            QStringLiteral("PLEASE ENTER A SINGLE KEY, IT CAN BE A ANY KEY ON THE KEYBOARD"));
  Label2 = c.Title;
  Label1 = c.Prompt;
  TextSingle = c.KeyBox;
  TextSingle->setObjectName(QStringLiteral("TextSingle"));
  BTNOK = c.Ok;
  BTNOK->setObjectName(QStringLiteral("BTNOK"));
  BTNCANCEL = c.Cancel;
  BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
  setWindowTitle(Label2->text());
  LoadBackground(store, QStringLiteral("dlg-back.png"));

  connect(BTNOK, &QAbstractButton::clicked, this, &TFrmSingleKey::BtnOKClick);
  // The hook's callback is passed on to the member handler. That handler uses only the key, its
  // extended flag and the display text, and ignores the scan code, the state and the blocked flag.
  uiHook.OnRecordKeyboardSingleKey = [this](auto key, auto scan, auto state, auto extended, const auto& text,
                                            auto& blocked) {
    uiHookRecordKeyboardSingleKey(key, scan, state, extended, text, blocked);
  };
}

void TFrmSingleKey::ShowCurrentKey() { TextSingle->setText(SingleKeyText(FSingleKey)); }

void TFrmSingleKey::FormShow() { uiHook.RecordKeyboardSingleKey(); }

void TFrmSingleKey::done(int result) {
  // Recording stops first, so the hook delivers no more key events once the dialog has begun
  // closing.
  FormClose();
  TSkinDialog::done(result);
}

void TFrmSingleKey::FormClose() { uiHook.StopRecordKeyboardSingleKey(); }

void TFrmSingleKey::uiHookRecordKeyboardSingleKey(std::uint16_t Key, std::uint32_t, std::uint16_t,
                                                  std::uint16_t AKeyExtended, const std::string& SingleKeyString,
                                                  std::uint8_t&) {
  // Presses and releases alike: the last key event decides.
  TextSingle->setText(QString::fromStdString(SingleKeyString));
  // The key value and its extended flag are kept together, because SingleKeyText needs both to
  // describe the key again.
  FSingleKey.nKeyValue1 = Key;
  FSingleKey.nKey1Extended = AKeyExtended;
}

int EditSingleKey(TSINGLEKEYINFO& key) {
  TFrmSingleKey dialog(ImageDataBase());
  dialog.FSingleKey = key;
  dialog.ShowCurrentKey();
  const int result = dialog.ShowModal();
  key = dialog.FSingleKey;
  return result;
}

}  // namespace quorv
