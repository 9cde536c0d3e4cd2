/*
 * Turns a hook recording into a macro record's action list. RecordedActionLimit works out how many
 * actions may be stored for a recording mode. BuildRecordedMacro copies the current macro and
 * walks the recorded items in order, filling MacroList until a limit such as that one is reached.
 */
#include "config/macro_manager/recorded_macro.h"

#include <algorithm>

#include "core/range_error.h"

namespace quorv {

std::int32_t RecordedActionLimit(std::int32_t mode, std::int32_t existingActions) {
  // Any mode but insert-after, replace among them, gets all 59. With insert-after, 50 existing
  // actions leave 9; 70 leave 0, not -11; a negative count counts as 0.
  if (mode != kRecordInsertAfter) return kMaxEditorActions;
  return std::max<std::int32_t>(0, kMaxEditorActions - std::max<std::int32_t>(0, existingActions));
}

TMACROKEYINFO BuildRecordedMacro(const TMACROKEYINFO& current, const TMacroKeyList& items,
                                 const TRecordOptions& options, std::int32_t limit) {
  TMACROKEYINFO result = current;
  result.nLoopCount = options.LoopTimes && options.LoopValue > 0
                          ? CheckedNarrow<std::uint16_t>(options.LoopValue, "loop count")
                          : 0;
  // Clamping keeps count, which indexes MacroList, within 0..kMaxMacroActions, whatever limit is
  // passed.
  limit = std::clamp<std::int32_t>(limit, 0, kMaxMacroActions);

  std::int32_t count = 0;
  bool haveLastKey = false;
  TMACROKEYHOOK lastKey;
  for (const auto& entry : items) {
    if (count >= limit) break;
    const TMACROKEYHOOK& item = entry.Item;
    TMACROKEY action{};
    if (item.nKeyType == 0) {
      // A skipped delay takes no slot, so the key actions close up.
      if (!options.AutoDelay) continue;
      const std::int64_t delay = options.CustomDelay ? options.CustomDelayValue : item.nKeyValue;
      action.nKeyType = mkDelay;
      action.nKeyState = 0;
      // A delay below 1 ms is raised to 1 ms: a measured 0 is stored as 1.
      SetMacroDelay(action, CheckedNarrow<std::uint16_t>(std::max<std::int64_t>(delay, 1), "delay"));
    } else if (item.nKeyType == 1) {
      // lastKey is the last key that made an action, and delays do not reset it. So down A, delay,
      // down A keeps the delay but drops the second down A.
      if (haveLastKey && lastKey.nKeyValue == item.nKeyValue &&
          lastKey.nKeyValueExtended == item.nKeyValueExtended && lastKey.nKeyState == item.nKeyState) {
        continue;
      }
      action.nKeyType = mkKeyboard;
      action.nKeyState = item.nKeyState;
      action.VALUE1 = CheckedNarrow<std::uint8_t>(item.nKeyValue, "key code");
      action.VALUE2 = CheckedNarrow<std::uint8_t>(item.nKeyValueExtended, "extended flag");
      lastKey = item;
      haveLastKey = true;
    } else {
      // Item types other than 0 and 1 are dropped.
      continue;
    }
    result.MacroList[count++] = action;
  }
  result.MacroListCount = count;
  result.nAutoAddDelay = options.AutoDelay ? 1 : 0;
  return result;
}

}  // namespace quorv
