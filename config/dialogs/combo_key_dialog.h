#pragma once
// The dialog that assigns a key combination: Win, Ctrl, Shift and Alt with up to two keys
// of the keyboard, captured by the hook component while the dialog is shown.
#include <cstdint>
#include <string>

#include "ui/controls/skin_dialog.h"
#include "core/records.h"
#include "core/ui_hook.h"

namespace quorv {

class TImageDataBase;
class TSkinButton;
class TSkinEdit;
class TSkinLabel;

// The text the box shows for a combination record when the dialog opens: the modifier
// texts and key 1, then "+" and key 2 when key 2 has a description; "" when neither key
// has one.
QString ComboKeyText(const TCOMBOKEYINFO& combo);

class TFrmCombo : public TSkinDialog {
  Q_OBJECT
 public:
  explicit TFrmCombo(TImageDataBase& store, QWidget* parent = nullptr);

  TCOMBOKEYINFO FComboKey{};  // the working copy
  TuiHook uiHook;

  TSkinLabel* Label2 = nullptr;
  TSkinLabel* Label1 = nullptr;
  TSkinEdit* TextCombo = nullptr;
  TSkinButton* BtnOK = nullptr;
  TSkinButton* BTNCANCEL = nullptr;

  // Shows the combination the working copy holds.
  void ShowCurrentKey();
  void done(int result) override;

 private:
  void FormShow() override;
  void FormClose();
  void uiHookRecordKeyboardComboKey(std::uint16_t Key1, std::uint16_t Key1Extended, std::uint16_t Key2,
                                    std::uint16_t Key2Extended, std::uint16_t Modifier,
                                    const std::string& ComboKeyString);
};

// Lets the user capture a combination into `combo`; the record always comes back with the
// dialog's working copy. 1 for OK, 2 for CANCEL; callers keep the record on 1.
int EditComboKey(TCOMBOKEYINFO& combo);

}  // namespace quorv
