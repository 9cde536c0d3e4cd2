/*
 * Edits a working copy of one macro's actions and writes every accepted change back into the
 * owner's list entry through SaveBack, which looks the bound position up again each time and then
 * reloads FORGMacroKeyInfo from that entry. Each editing method checks its index first and returns
 * before touching anything when the index is out of range; otherwise it changes the list and the
 * selection, then saves. The pairing check and the repair share one walk (WalkPairs) over the
 * press/release actions. CheckErrors records its count in the owner's entry, and RemoveErrors
 * deletes presses left open. The clipboard holds at most one action.
 */
#include "core/ui_actions_class.h"

#include <algorithm>
#include <bitset>
#include <utility>

#include "core/range_error.h"
#include "core/ui_macro_class.h"

namespace quorv {
namespace {

// The kinds whose actions press and release something; their two value bytes form the key.
bool IsPressReleaseKind(const TMACROKEY& action) {
  // Delays and every other kind are skipped by the pairing walk; only these three take part.
  return action.nKeyType == mkMouseButton || action.nKeyType == mkKeyboard || action.nKeyType == mkMediaKey;
}

std::uint16_t PairingKey(const TMACROKEY& action) {
  // The kind is not part of the key: with VALUE2 = 1 and VALUE1 = 4 the key is 1*256+4 = 260,
  // whichever of the three kinds the action is.
  return static_cast<std::uint16_t>(action.VALUE2 * 256 + action.VALUE1);
}

// The walk shared by the check and the repair: which keys are down at the end, the
// keyboard keys in order of first appearance, and how many pairing faults were met.
struct PairingWalk {
  // One bit for each possible 16-bit key, set while that key has a press without a release.
  std::bitset<65536> pressed;
  // Each keyboard key appears once, so RemoveErrors handles every key at most once, in this order.
  std::vector<std::uint16_t> keyboardKeys;
  std::int32_t errors = 0;
};

// nKeyState 1 is a press and any other value is a release. A press while already down, or a
// release while up, adds one fault each: press A, press A, release A gives errors 1 with A up at
// the end.
PairingWalk WalkPairs(const std::vector<TMACROKEY>& actions) {
  PairingWalk walk;
  std::bitset<65536> seenKeyboardKey;
  for (const TMACROKEY& action : actions) {
    if (!IsPressReleaseKind(action)) continue;
    const std::uint16_t key = PairingKey(action);
    if (action.nKeyState == 1) {
      if (walk.pressed[key]) ++walk.errors;
      walk.pressed[key] = true;
    } else {
      if (!walk.pressed[key]) ++walk.errors;
      walk.pressed[key] = false;
    }
    // Only keyboard keys are recorded, so a mouse or media key still down at the end adds no
    // fault.
    if (action.nKeyType == mkKeyboard && !seenKeyboardKey[key]) {
      seenKeyboardKey[key] = true;
      walk.keyboardKeys.push_back(key);
    }
  }
  return walk;
}

// Faults met on the walk, and each keyboard key still down at the end.
std::int32_t PairingErrors(const std::vector<TMACROKEY>& actions) {
  // Press A with no release: the walk finds 0 faults but A is still down at the end, so the result
  // is 1.
  const PairingWalk walk = WalkPairs(actions);
  std::int32_t errors = walk.errors;
  for (std::uint16_t key : walk.keyboardKeys) {
    if (walk.pressed[key]) ++errors;
  }
  return errors;
}

std::int32_t ClampedActionCount(const TMACROKEYINFO& macro) {
  // The stored count may be negative or too large; clamping keeps the copy out of MacroList inside
  // the limit (-3 becomes 0).
  return std::clamp<std::int32_t>(macro.MacroListCount, 0, kMaxMacroActions);
}

}  // namespace

TuiActionsClass::TuiActionsClass() = default;

TuiActionsClass::TuiActionsClass(const TMACROKEYINFO& AMacroKeyInfo, std::int32_t AMacroIndex,
                                 TuiMacroClass* AMacroClass)
    : FORGMacroKeyInfo(AMacroKeyInfo), FMacroClass(AMacroClass), FMacroIndex(AMacroIndex) {
  TakeActions(AMacroKeyInfo);
}

void TuiActionsClass::TakeActions(const TMACROKEYINFO& AMacroKeyInfo) {
  const std::int32_t count = ClampedActionCount(AMacroKeyInfo);
  FActionsList.assign(AMacroKeyInfo.MacroList, AMacroKeyInfo.MacroList + count);
  // -1 means nothing is selected, which is the case only for an empty list.
  FActionsIndex = count > 0 ? 0 : -1;
}

void TuiActionsClass::SetActionIndex(std::int32_t index) {
  // An index out of range leaves the old selection; -1 cannot be set this way.
  if (ValidIndex(index)) FActionsIndex = index;
}

std::uint32_t TuiActionsClass::TotalDelay() const {
  std::uint32_t total = 0;
  for (const TMACROKEY& action : FActionsList) {
    if (action.nKeyType == mkDelay) total += MacroDelay(action);
  }
  return total;
}

TMACROKEYINFO TuiActionsClass::GetMacroKeyInfo() const {
  // Fields other than the count and the list come from the stored record, and MacroList slots past
  // the new count keep that record's values.
  TMACROKEYINFO macro = FORGMacroKeyInfo;
  macro.MacroListCount = MacroListCount();
  std::copy(FActionsList.begin(), FActionsList.end(), macro.MacroList);
  return macro;
}

void TuiActionsClass::SetMacroKeyInfo(const TMACROKEYINFO& AMacroKeyInfo) {
  // Selection is reset to the first action before the record is written back.
  TakeActions(AMacroKeyInfo);
  FORGMacroKeyInfo = AMacroKeyInfo;
  SaveBack();
}

// Unlike SaveBack, this writes exactly the record given and leaves FORGMacroKeyInfo as it was.
void TuiActionsClass::StoreInOwner(const TMACROKEYINFO& AMacroKeyInfo) {
  if (!FMacroClass) return;
  if (TMACROKEYINFO* entry = FMacroClass->EntryAt(FMacroIndex)) *entry = AMacroKeyInfo;
}

void TuiActionsClass::SaveBack() {
  if (!FMacroClass) return;
  TMACROKEYINFO* entry = FMacroClass->EntryAt(FMacroIndex);
  if (!entry) return;  // the bound position has left the list: never write elsewhere
  *entry = GetMacroKeyInfo();
  // Read back from the entry so the kept record equals what the owner now holds.
  FORGMacroKeyInfo = *entry;
}

std::uint16_t TuiActionsClass::GetDelayValue(std::int32_t index) const {
  return ValidIndex(index) ? MacroDelay(FActionsList[index]) : 0;
}

void TuiActionsClass::SetDelayValue(std::int32_t index, std::int64_t ADelay) {
  // Narrowed before the index check, so a delay over 65535 raises even for an invalid index.
  const auto delay = CheckedNarrow<std::uint16_t>(ADelay, "delay");
  if (!ValidIndex(index)) return;
  SetMacroDelay(FActionsList[index], delay);
  SaveBack();
}

void TuiActionsClass::InsertAction(const TMACROKEY& AAction, std::int32_t index) {
  // The action goes before an existing one; appending past the end needs InsertActionAfter.
  if (IsFull() || !ValidIndex(index)) return;
  FActionsList.insert(FActionsList.begin() + index, AAction);
  // When the selected action is the one pushed down, the selection moves with it.
  if (FActionsIndex == index) FActionsIndex = index + 1;
  SaveBack();
}

void TuiActionsClass::InsertActionAfter(const TMACROKEY& AAction, std::int32_t index) {
  if (IsFull() || index < 0 || index > MacroListCount()) return;
  // With 3 actions, index 1 gives position 2 and index 3 gives position 3 (appended); on an empty
  // list index 0 gives 0. The new action becomes selected.
  const std::int32_t position = index < MacroListCount() ? index + 1 : index;
  FActionsList.insert(FActionsList.begin() + position, AAction);
  FActionsIndex = position;
  SaveBack();
}

void TuiActionsClass::DeleteAction(std::int32_t index) {
  if (!ValidIndex(index)) return;
  FActionsList.erase(FActionsList.begin() + index);
  // Deleting the last action selects the new last one; emptying the list leaves -1.
  if (FActionsIndex >= MacroListCount()) FActionsIndex = MacroListCount() - 1;
  SaveBack();
}

void TuiActionsClass::MoveUpAction(std::int32_t index) {
  if (index < 1 || index >= MacroListCount()) return;
  std::swap(FActionsList[index], FActionsList[index - 1]);
  // The selection follows the moved action only when that action was the selected one.
  if (FActionsIndex == index) FActionsIndex = index - 1;
  SaveBack();
}

void TuiActionsClass::MoveDownAction(std::int32_t index) {
  if (index < 0 || index >= MacroListCount() - 1) return;
  std::swap(FActionsList[index], FActionsList[index + 1]);
  if (FActionsIndex == index) FActionsIndex = index + 1;
  SaveBack();
}

void TuiActionsClass::CopyAction(std::int32_t index) {
  if (!ValidIndex(index)) return;
  // A copied action stays on the clipboard, so it can be pasted any number of times.
  FSavedActionsList.assign(1, FActionsList[index]);
  FCutOperationFlag = false;
  SaveBack();
}

void TuiActionsClass::CutAction(std::int32_t index) {
  if (!ValidIndex(index)) return;
  FSavedActionsList.assign(1, FActionsList[index]);
  DeleteAction(index);
  // Set after DeleteAction, so the next paste clears the clipboard.
  FCutOperationFlag = true;
}

void TuiActionsClass::PasteAction(std::int32_t index) {
  if (FSavedActionsList.empty()) return;
  InsertAction(FSavedActionsList.front(), index);
  // A cut action is pasted once, even when this paste found no place for it.
  if (FCutOperationFlag) {
    FSavedActionsList.clear();
    FCutOperationFlag = false;
  }
}

std::int32_t TuiActionsClass::CountErrors() const { return PairingErrors(FActionsList); }

std::int32_t TuiActionsClass::CountErrorsAfterPaste(std::int32_t index) const {
  // The same conditions under which InsertAction places the action.
  if (FSavedActionsList.empty() || IsFull() || !ValidIndex(index)) return CountErrors();
  // A copy, so the count leaves the macro unchanged.
  std::vector<TMACROKEY> pasted = FActionsList;
  pasted.insert(pasted.begin() + index, FSavedActionsList.front());
  return PairingErrors(pasted);
}

std::int32_t TuiActionsClass::CheckErrors() {
  const std::int32_t errors = CountErrors();
  // The result belongs to the stored macro; the editor's own copy is left as it was.
  if (FMacroClass) {
    if (TMACROKEYINFO* entry = FMacroClass->EntryAt(FMacroIndex)) {
      entry->HaveErrors = errors > 0 ? 1 : 0;
      // A negative count is recorded as 0 with HaveErrors 0.
      entry->ErrorCount = errors > 0 ? errors : 0;
    }
  }
  return errors;
}

void TuiActionsClass::RemoveErrors() {
  // Only keyboard keys still down at the end are repaired; double presses and stray releases met
  // on the way stay. For press A, release A, press A, the backward search deletes the press at
  // position 2.
  PairingWalk walk = WalkPairs(FActionsList);
  for (std::uint16_t key : walk.keyboardKeys) {
    if (!walk.pressed[key]) continue;
    for (std::int32_t i = MacroListCount() - 1; i >= 0; --i) {
      const TMACROKEY& action = FActionsList[i];
      if (IsPressReleaseKind(action) && PairingKey(action) == key && action.nKeyState == 1) {
        FActionsList.erase(FActionsList.begin() + i);
        break;
      }
    }
    walk.pressed[key] = false;
  }
  // The selection may now lie past the end; keep it on an action that exists.
  if (FActionsIndex >= MacroListCount()) FActionsIndex = MacroListCount() - 1;
  TMACROKEYINFO repaired = GetMacroKeyInfo();
  repaired.HaveErrors = 0;
  repaired.ErrorCount = 0;
  // StoreInOwner rather than SaveBack: the owner's entry gets cleared flags, while
  // FORGMacroKeyInfo keeps the flags it had.
  StoreInOwner(repaired);
}

}  // namespace quorv
