#pragma once
// Turns what the hook component recorded (key items and the delays between them) into
// macro actions. Kept apart from the window so the rules can be read and tested alone.
#include <cstdint>

#include "core/records.h"
#include "core/ui_hook.h"

namespace quorv {

// A macro filled in the macro manager holds at most this many actions, although the
// record has room for more: the mouse takes no longer macros.
inline constexpr std::int32_t kMaxEditorActions = 59;

// Recording modes of the macro manager.
inline constexpr std::int32_t kRecordReplace = 0;      // START: the recording replaces the actions
inline constexpr std::int32_t kRecordInsertAfter = 2;  // RECORD AFTER: inserted after the selected action

// The window's options that shape a recording.
struct TRecordOptions {
  bool AutoDelay = true;        // "RECORD DELAYS BETWEEN ACTION"
  bool CustomDelay = false;     // "INSERT DEFAULT DELAY"
  std::int64_t CustomDelayValue = 10;
  bool LoopTimes = false;       // "LOOPS TIMES(1-255)"
  std::int64_t LoopValue = 0;
};

// How many recorded actions may be stored: all 59 when the recording replaces the
// actions, else what is left of 59 next to the actions the macro already has.
std::int32_t RecordedActionLimit(std::int32_t mode, std::int32_t existingActions);

// The current macro with its actions replaced by those built from `items`: delays only
// with AutoDelay (the custom value instead of the measured one, 0 ms becoming 1 ms), a key
// item only when it differs from the last key that made an action, at most `limit`
// actions. nLoopCount and nAutoAddDelay follow the options; every other field is kept.
TMACROKEYINFO BuildRecordedMacro(const TMACROKEYINFO& current, const TMacroKeyList& items,
                                 const TRecordOptions& options, std::int32_t limit);

}  // namespace quorv
