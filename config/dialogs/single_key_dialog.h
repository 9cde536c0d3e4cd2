#pragma once
// The dialog that assigns one keyboard key: while it is shown, the hook component captures
// every key event of the keyboard, presses and releases alike, and the last one before OK
// is the key. Enter and Escape are keys like any other here.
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

// The text the box shows for a key record: the key's description, "" for no key.
QString SingleKeyText(const TSINGLEKEYINFO& key);

class TFrmSingleKey : public TSkinDialog {
  Q_OBJECT
 public:
  explicit TFrmSingleKey(TImageDataBase& store, QWidget* parent = nullptr);

  TSINGLEKEYINFO FSingleKey{};  // the working copy
  TuiHook uiHook;

  TSkinLabel* Label2 = nullptr;
  TSkinLabel* Label1 = nullptr;
  TSkinEdit* TextSingle = nullptr;
  TSkinButton* BTNOK = nullptr;
  TSkinButton* BTNCANCEL = nullptr;

  // Shows the key the working copy holds.
  void ShowCurrentKey();
  void BtnOKClick() {}
  void done(int result) override;

 private:
  void FormShow() override;
  void FormClose();
  void uiHookRecordKeyboardSingleKey(std::uint16_t Key, std::uint32_t ScanKey, std::uint16_t AState,
                                     std::uint16_t AKeyExtended, const std::string& SingleKeyString,
                                     std::uint8_t& ABlocked);
};

// Lets the user capture a key into `key`. The record always comes back with the dialog's
// working copy; the result is 1 for OK and 2 for CANCEL, and callers keep the record on 1.
int EditSingleKey(TSINGLEKEYINFO& key);

}  // namespace quorv
