#pragma once
// The fire-key dialog: the left, right or middle mouse button or one keyboard key, fired a
// number of times (1..255) with a delay between shots (1..255 ms). The keyboard key is
// captured by the hook component while "Keyboard Key:" is chosen.
#include <cstdint>
#include <string>

#include "ui/controls/skin_dialog.h"
#include "core/records.h"
#include "core/ui_hook.h"

namespace quorv {

class TImageDataBase;
class TSkinButton;
class TSkinEdit;
class TSkinExpander;
class TSkinLabel;
class TSkinNumberBox;
class TSkinRadioButton;

// Fire-key codes of the mouse buttons: 128 plus the button bit.
inline constexpr std::uint16_t kFireLeftButton = 129;
inline constexpr std::uint16_t kFireRightButton = 130;
inline constexpr std::uint16_t kFireMiddleButton = 132;
// What the count boxes show for a record that has no counts yet.
inline constexpr int kDefaultFireCount = 2;
inline constexpr int kDefaultFireDelay = 60;

class TFrmFire : public TSkinDialog {
  Q_OBJECT
 public:
  explicit TFrmFire(TImageDataBase& store, QWidget* parent = nullptr);

  TADVANCEDFIREKEYINFO FAdvFireKeyInfo{};  // the working copy
  TuiHook uiHook1;

  TSkinLabel* LabelTitle = nullptr;
  TSkinExpander* Expander1 = nullptr;
  TSkinRadioButton* RadioButton1 = nullptr;
  TSkinRadioButton* RadioButton2 = nullptr;
  TSkinRadioButton* RadioButton3 = nullptr;
  TSkinRadioButton* RadioButton4 = nullptr;
  TSkinEdit* TextSingle = nullptr;
  TSkinExpander* Expander2 = nullptr;
  TSkinLabel* LabelFire = nullptr;
  TSkinNumberBox* NumBoxFire = nullptr;
  TSkinLabel* Label3 = nullptr;
  TSkinNumberBox* NumboxDelay = nullptr;
  TSkinButton* BTNOK = nullptr;
  TSkinButton* BTNCANCEL = nullptr;

  void BTNOKClick();

 private:
  void FormShow() override;
  void doFireTypeChanged(TSkinRadioButton* Sender);
  void uiHook1RecordKeyboardSingleKey(std::uint16_t Key, std::uint32_t ScanKey, std::uint16_t AState,
                                      std::uint16_t AKeyExtended, const std::string& SingleKeyString,
                                      std::uint8_t& ABlocked);
  bool CountBoxHasFocus() const;
};

// Lets the user edit `fireKey`; the record always comes back with the dialog's working
// copy. 1 for OK, 2 for CANCEL; callers keep the record on 1.
int EditFireKey(TADVANCEDFIREKEYINFO& fireKey);

}  // namespace quorv
