#pragma once
// The macro manager: the modal window in which the user creates, deletes and edits the
// macros of the current macro set and picks the macro a mouse button is to run.
//
// It works on the caller's macro set store itself, not on a copy: every edit reaches the
// store's set list at once, OK also writes the macro database file, CANCEL and the close
// button write no file but undo nothing. The window never switches the macro set.
//
// The action list shows key, mouse button and delay actions only; actions of other kinds
// stay in the macro without a row. Rows and actions are therefore mapped both ways, so the
// tools always act on the action whose row is selected.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/skin_dialog.h"
#include "core/records.h"
#include "core/ui_hook.h"

class QListWidgetItem;

namespace quorv {

class TDelayEditBox;
class TImageDataBase;
class TSkinButton;
class TSkinImage;
class TSkinLabel;
class TSkinListBox;
class TSkinNumberBox;
class TuiActionsClass;
class TuiMacroClass;
class TuiMacroSetClass;
class TuiMenuEx;
struct TRecordOptions;

class TFrmMacro : public TSkinDialog {
  Q_OBJECT
 public:
  explicit TFrmMacro(TImageDataBase& store, QWidget* parent = nullptr);
  ~TFrmMacro() override;

  // The caller's store; the window neither creates nor frees it.
  TuiMacroSetClass* FMacroSetClass = nullptr;

  // Recording state.
  bool FRecording = false;
  std::int32_t FRecordMode = 0;
  std::int32_t FPreviewRow = 0;

  TuiHook uiHook1;

  // Title bar.
  TSkinLabel* LabelTitle = nullptr;
  TSkinButton* BTNMIN = nullptr;
  TSkinButton* BTNCLOSE = nullptr;
  // Macro list panel.
  TSkinImage* IMGMACROLISTSCROLLUP = nullptr;
  TSkinListBox* ListBoxMacroList = nullptr;
  TSkinImage* IMGMACROLISTSCROLLDOWN = nullptr;
  TSkinButton* BSBTNNEWMACRO = nullptr;
  TSkinButton* BSBTNDELETEMACRO = nullptr;
  // Action panel.
  TSkinListBox* ListBoxMacroKey = nullptr;
  // The spin box of the delay rows ("DELAYEDIT"): hidden until a delay row is edited,
  // then laid over that row.
  TDelayEditBox* TextEditDelay = nullptr;
  TSkinLabel* LabelAllDelayTime = nullptr;
  TSkinLabel* lableTotalActions = nullptr;
  QWidget* LayoutActionsFull = nullptr;
  QWidget* LayoutMMBOTTOM = nullptr;
  TSkinButton* BtnMacroStart = nullptr;
  TSkinButton* BtnMacroStop = nullptr;
  // Options.
  TSkinButton* BtnAutoDelay = nullptr;
  TSkinButton* BtnCustomDelay = nullptr;
  TSkinNumberBox* NumBoxDelay = nullptr;
  TSkinButton* BtnMacroLoop = nullptr;
  TSkinNumberBox* BoxMacroLoop = nullptr;
  TSkinButton* BTNLOOPRUN = nullptr;
  // Action edit tools.
  TSkinButton* BSBTNInsertAction = nullptr;
  TSkinButton* bsbtnDeleteAction = nullptr;
  TSkinButton* bsbtnMoveUpAction = nullptr;
  TSkinButton* bsbtnMoveDownAction = nullptr;
  TSkinButton* bsbtnCopyAction = nullptr;
  TSkinButton* bsbtnCutAction = nullptr;
  TSkinButton* BSBTNPasteaction = nullptr;
  TSkinButton* bsbtnMouseEvent = nullptr;
  // Bottom bar.
  TSkinButton* BTNOK = nullptr;
  TSkinButton* BTNCANCEL = nullptr;

  // The mouse action menu: items 1 "LEFT BUTTON", 2 "RIGHT BUTTON", 3 "MIDDLE BUTTON".
  std::unique_ptr<TuiMenuEx> uiMenuExMouseEvent;
  // The window's two other menus: the manager's look, no items, and nothing shows them.
  std::unique_ptr<TuiMenuEx> uiMenuMacro;
  std::unique_ptr<TuiMenuEx> uiMenuMacroList;

  // --- the macro list, the action view and the options ---
  void RefreshMacroList();
  void ShowMacroActions(const TMACROKEYINFO& macro);
  void UpdateErrorIcons();
  void UpdateErrorIcon(std::int32_t index);
  void BSBTNNEWMACROClick();
  void AddOrSelectMacro(const QString& name);
  void BSBTNDELETEMACROClick();
  void ListBoxMacroListChange();
  void ListBoxMacroListClick();
  void IMGMACROLISTSCROLLUPClick();
  void IMGMACROLISTSCROLLDOWNClick();
  void BtnAutoDelayClick();
  void BtnCustomDelayMouseUp();
  void BTNMACROLOOPClick();
  void BTNLOOPRUNClick();
  void BoxMacroLoopChange();
  void BtnOKClick();
  void BtnCancelClick();
  void BtnCloseClick();
  void BtnMinClick();
  // Takes over what is typed into the number boxes and the delay editor but not yet taken
  // (no Return, no focus loss); runs before every click of the window acts.
  void CommitTypedValues();

  // --- recording and action editing ---
  void BtnMacroStopClick(TSkinButton* sender);
  void DoActionEditToolClick(TSkinButton* sender);
  void StartRecordAfter();
  void bsbtnMouseEventClick();
  void uiMenuExMouseEventItemsClick(std::uint32_t itemId);
  // 1 when the click was inserted, 0 when refused (no macro, or past 59 actions).
  std::int32_t InsertMouseAction(std::int32_t itemId, bool autoDelay);
  void ListBoxMacroKeyChange();
  void ListBoxMacroKeyDblClick();
  void CommitDelayEdit();
  void TextEditDelayKillFocus();
  void SetEditingEnabled(bool enabled);

  // The action shown in a row of ListBoxMacroKey (-1 for none), and the row of an action
  // (-1 when the action has no row).
  std::int32_t ActionOfRow(std::int32_t row) const;
  std::int32_t RowOfAction(std::int32_t action) const;
  // The list item of ListBoxMacroKey's row `row`; null outside the rows.
  QListWidgetItem* ActionRow(std::int32_t row) const;
  // A row's binding name ("KEYDOWN", "KEYUP", "MOUSEDOWN", "MOUSEUP", "DELAY") and the
  // text it shows; empty outside the rows.
  QString ActionRowBinding(std::int32_t row) const;
  QString ActionRowText(std::int32_t row) const;
  // Whether the macro list's row `row` shows its error icon.
  bool MacroRowShowsErrorIcon(std::int32_t row) const;

  void done(int result) override;

 private:
  void FormCreate(TImageDataBase& store);
  void BuildTitleBar(TImageDataBase& store);
  void BuildMacroListPanel(TImageDataBase& store);
  void BuildActionPanel(TImageDataBase& store);
  void BuildOptionPanel(TImageDataBase& store);
  void BuildToolPanel(TImageDataBase& store);
  void BuildBottomBar(TImageDataBase& store);
  void BuildMouseEventMenu();
  void SetUpTabStops();
  void ConnectHandlers();

  TuiMacroClass* MacroClass() const;
  TuiActionsClass* Editor() const;
  bool HasCurrentMacro() const;
  void SaveBackToSetList();
  void RepairCurrentMacro();
  void ShowCurrentMacro();
  // Stores an option of the current macro; the class rebuilds the editor, whose current
  // action is then put back so the tools keep acting on the selected action.
  template <typename Store>
  void StoreOption(Store store);
  void StoreAutoDelay();
  void StoreLoopSettings();
  void ApplyLoopTail();
  void ClearActionRows();
  void AddActionRow(std::int32_t row, QListWidgetItem* item, std::int32_t action);
  void HideDelayEdit();
  // Hides the delay editor without storing what it holds.
  void AbandonDelayEdit();
  void ScrollListBy(TSkinListBox* list, int pixels);
  TRecordOptions RecordOptions() const;
  // Whether PASTE at action `at` fits the macro whole (see macro_recording.cpp).
  bool PasteFits(const TuiActionsClass& editor, std::int32_t at) const;

  void StartRecording();
  void StopRecording();
  void FinishStop();
  void uiHook1RecordKeyboardMacroKeyEx(std::uint16_t AState, std::uint32_t TotalTime, const std::string& MacroKeyString);
  void uiHook1StopRecordKeyboardMacroKey(const TMacroKeyList& KeyoboardRecordList);

  QImage FErrorIcon;
  std::vector<std::int32_t> FRowActions;  // action index of each row of ListBoxMacroKey
  std::int32_t FDelayEditRow = -1;        // the row whose delay TextEditDelay edits, -1 for none
  QPointer<QWidget> FMainWindow;          // the window that opened the manager
  std::vector<TSkinButton*> FToolButtons;
};

// Opens the macro manager on `store`, preselecting the macro named `name` when it exists.
// Returns 1 (OK) or 2 (CANCEL or the close button). On 1, `name` becomes the name of the
// macro that was current when the window closed (empty when the set holds none) and
// `chosen` is true; on 2 `name` is left as it was and `chosen` is false.
int ShowMacroManager(TuiMacroSetClass& store, QString& name, bool& chosen);

}  // namespace quorv
