/*
 * Key and Mouse build press or release actions, and Delay stores its milliseconds through
 * SetMacroDelay. MakeMacro zero-fills a whole TMACROKEYINFO before copying the actions in order,
 * setting the count and writing the name. The zero fill keeps unused bytes equal, so byte-wise
 * comparisons with SameAction or memcmp stay stable.
 */
#pragma once
// Small builders for macro tests: actions of each kind and macros made of them.
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/records.h"
#include "core/text16.h"

namespace quorv::test {

inline TMACROKEY Key(std::uint8_t vk, bool press, std::uint8_t extended = 0) {
  // The second field is 1 for a press and 0 for a release.
  return TMACROKEY{mkKeyboard, static_cast<std::uint16_t>(press ? 1 : 0), vk, extended};
}
inline TMACROKEY Mouse(std::uint8_t button, bool press) {
  return TMACROKEY{mkMouseButton, static_cast<std::uint16_t>(press ? 1 : 0), button, 0};
}
inline TMACROKEY Delay(std::uint16_t ms) {
  TMACROKEY action{mkDelay, 0, 0, 0};
  // SetMacroDelay puts the low byte at offset 4 and the high byte at offset 5, as records_test
  // shows.
  SetMacroDelay(action, ms);
  return action;
}

inline TMACROKEYINFO MakeMacro(const std::string& name, std::initializer_list<TMACROKEY> actions = {}) {
  TMACROKEYINFO macro;
  std::memset(&macro, 0, sizeof macro);
  int i = 0;
  for (const TMACROKEY& action : actions) macro.MacroList[i++] = action;
  macro.MacroListCount = i;
  WriteText(macro.szMacroName, name);
  return macro;
}

// Compares every byte, padding included, so both actions should come from zero-initialised
// storage.
inline bool SameAction(const TMACROKEY& a, const TMACROKEY& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace quorv::test
