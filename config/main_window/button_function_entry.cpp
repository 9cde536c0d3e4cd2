/*
 * Turns an entry into the DISABLE item: group 10, the row found for id 16, an empty HID code.
 */
#include "config/main_window/button_function_entry.h"

#include "core/function_tables.h"
#include "core/range_error.h"

namespace quorv {

void MakeDisabledFunction(TBUTTONFUNCINFO& entry) {
  entry.FunctionGroup = 10;
  entry.FunctionIndex = CheckedNarrow<std::uint16_t>(ButtonFunctionRowOfMenuId(kDisableMenuItemId), "function row");
  entry.HidCode = {};
  entry.MenuItemID = kDisableMenuItemId;
}

}  // namespace quorv
