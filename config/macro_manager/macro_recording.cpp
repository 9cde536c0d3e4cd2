// The macro manager's recording from the keyboard, its action edit tools, the mouse
// click actions and the in-place editing of delays.
#include <QScrollBar>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_number_box.h"
#include "ui/event_guard.h"
#include "config/macro_manager/macro_manager_form.h"
#include "config/macro_manager/macro_rows.h"
#include "config/macro_manager/recorded_macro.h"
#include "core/ui_actions_class.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"

namespace quorv {
namespace {

constexpr std::int32_t kPreviewDelayLimit = 10000;  // longer pauses are stored but not previewed

}  // namespace

TRecordOptions TFrmMacro::RecordOptions() const {
  TRecordOptions options;
  options.AutoDelay = BtnAutoDelay->IsPressed();
  options.CustomDelay = BtnCustomDelay->IsPressed();
  options.CustomDelayValue = NumBoxDelay->Value();
  options.LoopTimes = BtnMacroLoop->IsPressed();
  options.LoopValue = BoxMacroLoop->Value();
  return options;
}

void TFrmMacro::SetEditingEnabled(bool enabled) {
  for (TSkinButton* button : findChildren<TSkinButton*>()) {
    if (button->objectName().toUpper() == QStringLiteral("BTNMACROSTOP")) continue;
    button->setEnabled(enabled);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{BSBTNNEWMACRO, BSBTNDELETEMACRO, ListBoxMacroKey, ListBoxMacroList}) {
    control->setEnabled(enabled);
  }
}

// --- START and STOP ---

void TFrmMacro::BtnMacroStopClick(TSkinButton* sender) {
  if (sender && sender->Tag() == 1) {
    // Stopping never depends on the macro list: a recording that could not be stopped
    // would keep the whole keyboard captured.
    if (FRecording) StopRecording();
    return;
  }
  if (FRecording) return;
  if (ListBoxMacroList->ItemIndex() < 0 || ListBoxMacroList->count() == 0 || !HasCurrentMacro()) {
    BtnMacroStart->SetIsPressed(false);
    return;
  }
  LayoutActionsFull->hide();
  FRecordMode = kRecordReplace;
  FPreviewRow = 0;
  ClearActionRows();
  StartRecording();
}

void TFrmMacro::StartRecording() {
  uiHook1.RecordKeyboardMacroKeyEx();
  // Keys the user plays reach this window too; nothing here may hold the keyboard focus.
  if (QWidget* focused = focusWidget()) focused->clearFocus();
  SetEditingEnabled(false);
  SetKeysCaptured(true);
  BtnMacroStart->SetIsPressed(true);
  BtnMacroStop->SetIsPressed(true);
  BtnMacroStop->setEnabled(true);
  FRecording = true;
}

void TFrmMacro::StartRecordAfter() { StartRecording(); }

void TFrmMacro::StopRecording() {
  LayoutActionsFull->hide();
  try {
    // Switches the hook off first, then hands over the recorded items, which
    // uiHook1StopRecordKeyboardMacroKey turns into actions before this returns.
    uiHook1.StopRecordKeyboardMacroKeyEx();
  } catch (...) {
    FinishStop();
    throw;
  }
  FinishStop();
}

void TFrmMacro::FinishStop() {
  BtnMacroStart->SetIsPressed(false);
  FPreviewRow = 0;
  SetEditingEnabled(true);
  SetKeysCaptured(false);
  FRecording = false;
  BtnMacroStop->SetIsPressed(false);
  BtnMacroStop->setEnabled(false);
}

// --- the preview ---

void TFrmMacro::uiHook1RecordKeyboardMacroKeyEx(std::uint16_t AState, std::uint32_t TotalTime,
                                                const std::string& MacroKeyString) {
  if (!FRecording) return;
  LayoutActionsFull->hide();
  if (ListBoxMacroKey->count() >= kMaxEditorActions) {
    LayoutActionsFull->show();
    return;
  }
  const bool custom = BtnCustomDelay->IsPressed();
  if ((TotalTime > 0 || custom) && TotalTime < kPreviewDelayLimit && ListBoxMacroKey->count() > 0 &&
      BtnAutoDelay->IsPressed()) {
    const QString text = QString::number(custom ? NumBoxDelay->Value() : static_cast<std::int64_t>(TotalTime));
    AddActionRow(FPreviewRow++, NewActionRow(TActionRowTemplate::ListItemDelay, text), -1);
    ScrollListBy(ListBoxMacroKey, kActionRowHeight);
  }
  const auto kind = AState == 1 ? TActionRowTemplate::ListItemKeyDown : TActionRowTemplate::ListItemKeyUp;
  AddActionRow(FPreviewRow++, NewActionRow(kind, QString::fromStdString(MacroKeyString)), -1);
  ScrollListBy(ListBoxMacroKey, kActionRowHeight);
  lableTotalActions->setText(QString::number(ListBoxMacroKey->count()));
}

// --- building the actions at the stop ---

void TFrmMacro::uiHook1StopRecordKeyboardMacroKey(const TMacroKeyList& KeyoboardRecordList) {
  TuiMacroClass* macros = MacroClass();
  if (!macros || !macros->CurrentMacroAction()) return;
  const TMACROKEYINFO current = macros->GetCurrentMacroKeyItem();
  const std::int32_t limit = RecordedActionLimit(FRecordMode, current.MacroListCount);
  const TMACROKEYINFO recorded = BuildRecordedMacro(current, KeyoboardRecordList, RecordOptions(), limit);
  if (FRecordMode == kRecordInsertAfter) {
    const TuiActionsClass* editor = macros->CurrentMacroAction();
    const std::int32_t at = editor->GetCount() > 0 && editor->ActionIndex() >= 0 ? editor->ActionIndex() : 0;
    macros->InsertMacroAfter(recorded, at);
  } else {
    macros->CurrentMacroAction()->SetMacroKeyInfo(recorded);
  }
  RepairCurrentMacro();
  SaveBackToSetList();
  ShowCurrentMacro();
  UpdateErrorIcon(macros->MacroListIndex());
}

// A press without its release would leave a key down on the mouse's host: check the
// pairs, drop such presses, and keep the set list in step with the repaired macro.
void TFrmMacro::RepairCurrentMacro() {
  if (TuiActionsClass* editor = Editor()) {
    editor->CheckErrors();
    editor->RemoveErrors();
  }
  SaveBackToSetList();
}

// --- the tools ---

void TFrmMacro::DoActionEditToolClick(TSkinButton* sender) {
  if (!HasCurrentMacro() || !sender) return;
  TuiActionsClass* editor = Editor();
  const std::int32_t i = editor->ActionIndex();
  if (sender == BSBTNInsertAction) {
    FRecordMode = kRecordInsertAfter;
    // The pairs are repaired before the keys come in, as after every tool: a press left
    // without its release (a macro as stored) must not pair with a recorded release. The
    // redraw comes before the recording starts, which then locks the lists again.
    RepairCurrentMacro();
    ShowCurrentMacro();
    UpdateErrorIcon(MacroClass()->MacroListIndex());
    const int selected = ListBoxMacroKey->ItemIndex();
    FPreviewRow = selected >= 0 ? selected + 1 : 0;
    LayoutActionsFull->hide();
    StartRecordAfter();
    return;
  } else if (sender == bsbtnDeleteAction) {
    editor->DeleteAction(i);
  } else if (sender == bsbtnMoveUpAction) {
    editor->MoveUpAction(i);
  } else if (sender == bsbtnMoveDownAction) {
    editor->MoveDownAction(i);
  } else if (sender == bsbtnCopyAction) {
    editor->CopyAction(i);
  } else if (sender == bsbtnCutAction) {
    editor->CutAction(i);
  } else if (sender == BSBTNPasteaction) {
    if (!PasteFits(*editor, i)) {
      // Told as a recording that reaches the end is told; the clipboard keeps its action.
      LayoutActionsFull->show();
      return;
    }
    editor->PasteAction(i);
  } else {
    return;
  }
  SaveBackToSetList();
  RepairCurrentMacro();
  ShowCurrentMacro();
  UpdateErrorIcon(MacroClass()->MacroListIndex());
}

// A macro filled in this window holds what the mouse can play, 59 actions. One action is
// pasted at a time, so a key's press and release are pasted one after the other: a paste
// that takes the last place must not break a pair there, as no later paste could mend it.
bool TFrmMacro::PasteFits(const TuiActionsClass& editor, std::int32_t at) const {
  if (!editor.HasClipboardAction()) return true;  // pastes nothing
  const std::int32_t count = editor.GetCount();
  if (count >= kMaxEditorActions) return false;
  if (count + 1 < kMaxEditorActions) return true;
  return editor.CountErrorsAfterPaste(at) <= editor.CountErrors();
}

void TFrmMacro::ListBoxMacroKeyChange() {
  CommitTypedValues();
  TuiActionsClass* editor = Editor();
  const std::int32_t action = ActionOfRow(ListBoxMacroKey->ItemIndex());
  if (editor && action >= 0) editor->SetActionIndex(action);
}

// --- mouse actions ---

void TFrmMacro::uiMenuExMouseEventItemsClick(std::uint32_t itemId) {
  CommitTypedValues();
  InsertMouseAction(static_cast<std::int32_t>(itemId), BtnAutoDelay->IsPressed());
}

std::int32_t TFrmMacro::InsertMouseAction(std::int32_t itemId, bool autoDelay) {
  if (!HasCurrentMacro()) return 0;
  std::uint8_t button = 0;
  switch (itemId) {
    case 1: button = 1; break;
    case 2: button = 2; break;
    case 3: button = 4; break;
    default: return 0;
  }
  std::vector<TMACROKEY> click;
  click.push_back(TMACROKEY{mkMouseButton, 1, button, 0});
  if (autoDelay) {
    TMACROKEY delay{mkDelay, 0, 0, 0};
    SetMacroDelay(delay, 10);
    click.push_back(delay);
  }
  click.push_back(TMACROKEY{mkMouseButton, 0, button, 0});

  TuiActionsClass* editor = Editor();
  if (editor->GetCount() + static_cast<std::int32_t>(click.size()) > kMaxEditorActions) return 0;
  std::int32_t position = editor->GetCount() > 0 && editor->ActionIndex() >= 0 ? editor->ActionIndex() : 0;
  for (const TMACROKEY& action : click) {
    editor->InsertActionAfter(action, position);
    position = editor->ActionIndex();  // where it landed; the next one follows it
  }
  editor->SetActionIndex(position);
  RepairCurrentMacro();
  ShowCurrentMacro();
  UpdateErrorIcon(MacroClass()->MacroListIndex());
  return 1;
}

// --- delay editing ---

void TFrmMacro::ListBoxMacroKeyDblClick() {
  CommitTypedValues();
  const int row = ListBoxMacroKey->ItemIndex();
  QListWidgetItem* item = ActionRow(row);
  TuiActionsClass* editor = Editor();
  if (!item || !editor || ActionRowBinding(row).toUpper() != QStringLiteral("DELAY")) return;
  const std::int32_t action = ActionOfRow(row);
  if (action < 0) return;
  AbandonDelayEdit();
  editor->SetActionIndex(action);
  {
    const QSignalBlocker quiet(TextEditDelay);
    TextEditDelay->SetValue(editor->GetDelayValue(action));
  }
  FDelayEditRow = row;
  connect(TextEditDelay, &QSpinBox::valueChanged, this, Guarded([this] { CommitDelayEdit(); }));
  connect(TextEditDelay, &QAbstractSpinBox::editingFinished, this, Guarded([this] { TextEditDelayKillFocus(); }));
  const QRect rect = ListBoxMacroKey->visualItemRect(item);
  TextEditDelay->setGeometry(rect.left() + kDelayEditLeft, rect.top(), kDelayEditWidth, kActionRowHeight);
  TextEditDelay->show();
  TextEditDelay->raise();
  TextEditDelay->setFocus();
  TextEditDelay->selectAll();
}

void TFrmMacro::CommitDelayEdit() {
  // Hiding the box, while it has the focus, runs the focus-loss handler at once, which
  // forgets the row: what the row needs is taken first.
  const std::int32_t row = FDelayEditRow;
  TuiActionsClass* editor = Editor();
  const std::int32_t action = ActionOfRow(row);
  if (!editor || action < 0) return;
  const std::int64_t value = std::clamp<std::int64_t>(TextEditDelay->Value(), 1, 65535);
  editor->SetDelayValue(action, value);
  disconnect(TextEditDelay, &QSpinBox::valueChanged, this, nullptr);
  HideDelayEdit();
  SaveBackToSetList();
  if (QListWidgetItem* item = ActionRow(row)) SetActionRowText(*item, QString::number(editor->GetDelayValue(action)));
  LabelAllDelayTime->setText(QString::number(editor->TotalDelay()));
}

void TFrmMacro::TextEditDelayKillFocus() {
  HideDelayEdit();
  disconnect(TextEditDelay, &QAbstractSpinBox::editingFinished, this, nullptr);
  disconnect(TextEditDelay, &QSpinBox::valueChanged, this, nullptr);
  FDelayEditRow = -1;
}

void TFrmMacro::HideDelayEdit() {
  // Closed from the keyboard (Return, an arrow key): the keyboard goes back to the rows,
  // not to whatever control happens to follow the box.
  if (TextEditDelay->hasFocus()) ListBoxMacroKey->setFocus();
  TextEditDelay->hide();
}

void TFrmMacro::AbandonDelayEdit() {
  // Disconnected first: hiding the focused box makes it take over what was typed, and the
  // rows that number belonged to are about to go.
  disconnect(TextEditDelay, nullptr, this, nullptr);
  HideDelayEdit();
  FDelayEditRow = -1;
}

}  // namespace quorv
