#pragma once
// TuiActionsClass edits the actions of one macro: a selected action, a one-action
// clipboard, and the check and repair of key pairs (every press of a key needs a release
// before the next press). It works on a copy and writes every change straight back into
// its owner's macro list (SaveBack), so the owner always holds the macro as edited.
//
// An editor is bound to one position of its owner's list. The owner rebuilds its editor
// whenever that position may name another macro; as a second guard, SaveBack does nothing
// when the position is no longer inside the owner's list.
#include <cstdint>
#include <vector>

#include "core/records.h"

namespace quorv {

class TuiMacroClass;

class TuiActionsClass {
 public:
  static constexpr std::int32_t kMaxActionsCount = kMaxMacroActions;

  // Create: no actions, nothing selected, no owner.
  TuiActionsClass();
  // CtrlCreate: the macro's first MacroListCount actions (at most 128), the first one
  // selected; the record, the owner and the macro's position in it are kept.
  TuiActionsClass(const TMACROKEYINFO& AMacroKeyInfo, std::int32_t AMacroIndex, TuiMacroClass* AMacroClass);

  TuiActionsClass(const TuiActionsClass&) = delete;
  TuiActionsClass& operator=(const TuiActionsClass&) = delete;

  std::int32_t ActionIndex() const { return FActionsIndex; }
  void SetActionIndex(std::int32_t index);
  std::int32_t MacroListCount() const { return static_cast<std::int32_t>(FActionsList.size()); }
  std::int32_t GetCount() const { return MacroListCount(); }
  bool IsFull() const { return MacroListCount() >= FMaxActionsCount; }
  bool IsEmpty() const { return FActionsList.empty(); }
  bool GetIsActionsEmpty() const { return IsEmpty(); }
  std::uint32_t TotalDelay() const;
  std::int32_t MacroIndex() const { return FMacroIndex; }

  TMACROKEYINFO GetMacroKeyInfo() const;
  void SetMacroKeyInfo(const TMACROKEYINFO& AMacroKeyInfo);
  void SaveBack();

  std::uint16_t GetDelayValue(std::int32_t index) const;
  // A delay above 65535 ms raises ERangeError before anything changes.
  void SetDelayValue(std::int32_t index, std::int64_t ADelay);

  void InsertAction(const TMACROKEY& AAction, std::int32_t index);
  void InsertActionAfter(const TMACROKEY& AAction, std::int32_t index);
  void DeleteAction(std::int32_t index);
  void MoveUpAction(std::int32_t index);
  void MoveDownAction(std::int32_t index);
  void CopyAction(std::int32_t index);
  void CutAction(std::int32_t index);
  void PasteAction(std::int32_t index);

  // Whether PASTE has an action to insert.
  bool HasClipboardAction() const { return !FSavedActionsList.empty(); }

  // Counts unpaired presses and releases and records the result in the owner's entry
  // (HaveErrors, ErrorCount); returns the count.
  std::int32_t CheckErrors();
  // The count CheckErrors gives, recording nothing; and the count the macro would have
  // after PasteAction(index), which is not made.
  std::int32_t CountErrors() const;
  std::int32_t CountErrorsAfterPaste(std::int32_t index) const;
  // Deletes the last press of every keyboard key left down at the end and stores the
  // macro with its error flags cleared.
  void RemoveErrors();

 private:
  bool ValidIndex(std::int32_t index) const { return index >= 0 && index < MacroListCount(); }
  void TakeActions(const TMACROKEYINFO& AMacroKeyInfo);
  void StoreInOwner(const TMACROKEYINFO& AMacroKeyInfo);

  TMACROKEYINFO FORGMacroKeyInfo{};
  std::vector<TMACROKEY> FActionsList;
  std::int32_t FActionsIndex = -1;
  std::int32_t FMaxActionsCount = kMaxActionsCount;
  TuiMacroClass* FMacroClass = nullptr;
  std::int32_t FMacroIndex = -1;
  bool FCutOperationFlag = false;
  std::vector<TMACROKEY> FSavedActionsList;
};

}  // namespace quorv
