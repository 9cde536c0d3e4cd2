/*
 * Shows a dialog that records a key combination through the hook component and keeps it in a
 * working record. EditComboKey copies the caller's record in and ShowCurrentKey shows it. FormShow
 * starts the recording, and after that each capture overwrites both the record and the box text.
 * Every way of ending the dialog passes through done, which stops the recording before the base
 * class closes it.
 */
#include "config/dialogs/combo_key_dialog.h"

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit.h"
#include "ui/controls/skin_label.h"
#include "config/dialogs/key_capture_layout.h"
#include "ui/image_data_base.h"
#include "core/key_tables.h"

namespace quorv {

QString ComboKeyText(const TCOMBOKEYINFO& combo) {
  // Only the four modifier flags have texts; other bits of a stored record are ignored.
  const std::string modifiers = ModifierToText(static_cast<std::uint8_t>(combo.nModifier & 0x0F));
  const std::string key1 = KeyCodeToDescription(combo.nKeyValue1, combo.nKey1Extended);
  const std::string key2 = KeyCodeToDescription(combo.nKeyValue2, combo.nKey2Extended);
  std::string text;
  // With key 1 "A" and key 2 "B" the text is the modifier texts, then "A+B". If key 1 has no
  // description, the modifiers are left out, and a described key 2 alone gives "+B".
  if (!key1.empty()) text = modifiers + key1;
  if (!key2.empty()) text += "+" + key2;
  return QString::fromStdString(text);
}

TFrmCombo::TFrmCombo(TImageDataBase& store, QWidget* parent) : TSkinDialog(QSize(478, 292), parent) {
  setObjectName(QStringLiteral("FrmCombo"));
  const TKeyCaptureControls c = BuildKeyCaptureLayout(
      *this, store, QStringLiteral("ASSIGN COMBO KEY"),
      QStringLiteral("PLEASE ENTER THE KEY COMBINATION, IT CAN BE A WIN, CTRL, SHIFT, ALT + ANY OF THE KEYBOARD KEYS."));
  Label2 = c.Title;
  Label1 = c.Prompt;
  TextCombo = c.KeyBox;
  TextCombo->setObjectName(QStringLiteral("TextCombo"));
  BtnOK = c.Ok;
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BTNCANCEL = c.Cancel;
  BTNCANCEL->setObjectName(QStringLiteral("BTNCANCEL"));
  setWindowTitle(Label2->text());
  LoadBackground(store, QStringLiteral("dlg-back.png"));

  // The hook calls this for each combination it captures. Forwarding to the member keeps the
  // record and the box in step.
  uiHook.OnRecordKeyboardComboKey = [this](auto key1, auto extended1, auto key2, auto extended2, auto modifier,
                                           const std::string& text) {
    uiHookRecordKeyboardComboKey(key1, extended1, key2, extended2, modifier, text);
  };
}

void TFrmCombo::ShowCurrentKey() { TextCombo->setText(ComboKeyText(FComboKey)); }

void TFrmCombo::FormShow() { uiHook.RecordKeyboardComboKey(); }

// Stopping here covers OK, CANCEL and closing the window, since QDialog routes accept and reject
// through done.
void TFrmCombo::done(int result) {
  FormClose();
  TSkinDialog::done(result);
}

void TFrmCombo::FormClose() { uiHook.StopRecordKeyboardComboKey(); }

void TFrmCombo::uiHookRecordKeyboardComboKey(std::uint16_t Key1, std::uint16_t Key1Extended, std::uint16_t Key2,
                                             std::uint16_t Key2Extended, std::uint16_t Modifier,
                                             const std::string& ComboKeyString) {
  // The box takes the hook's own string, not one rebuilt by ComboKeyText.
  TextCombo->setText(QString::fromStdString(ComboKeyString));
  FComboKey.nKeyValue1 = Key1;
  FComboKey.nKey1Extended = Key1Extended;
  FComboKey.nKeyValue2 = Key2;
  FComboKey.nKey2Extended = Key2Extended;
  FComboKey.nModifier = Modifier;
}

int EditComboKey(TCOMBOKEYINFO& combo) {
  TFrmCombo dialog(ImageDataBase());
  // Must come before ShowCurrentKey, which reads the working copy. A later capture overwrites all
  // five fields.
  dialog.FComboKey = combo;
  dialog.ShowCurrentKey();
  const int result = dialog.ShowModal();
  combo = dialog.FComboKey;
  return result;
}

}  // namespace quorv
