#pragma once
// Small builders of button function entries shared by the window's pages.
#include "core/records.h"

namespace quorv {

// The menu item id of "DISABLE" in the button-function menu.
inline constexpr std::int32_t kDisableMenuItemId = 16;

// Makes `entry` a DISABLE entry: group 10, the table row of "DISABLE", no HID code,
// menu item 16. Callers hand it a zero-filled entry, so every other field stays 0.
void MakeDisabledFunction(TBUTTONFUNCINFO& entry);

}  // namespace quorv
