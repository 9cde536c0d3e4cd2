/*
 * Holds the button function table, which profile builders index by row and the menu lookup
 * searches, and a constant table of single-bit three-byte key masks.
 */
#include "core/function_tables.h"

namespace quorv {

// Row order is part of the data because builders pick rows by number; for example, test-profile
// buttons 0..4 take rows 0..4. Inserting or moving a row changes what those numbers select.
const std::array<TButtonFunctionRow, kButtonFunctionRows> ButtonFunctionTable = {{
    {1, "LEFT CLICK", 1, 1},
    {2, "RIGHT CLICK", 2, 1},
    {3, "MIDDLE BUTTON", 3, 1},
    {4, "FORWARD", 5, 1},
    {5, "BACKWARD", 4, 1},
    {6, "SINGLE KEY", 16, 8},
    {7, "COMBO KEY", 15, 3},
    {801, "CUT", 15, 3},
    {802, "COPY", 15, 3},
    {803, "PASTE", 15, 3},
    {804, "SELECT ALL", 15, 3},
    {805, "FIND", 15, 3},
    {806, "NEW", 15, 3},
    {807, "PRINT", 15, 3},
    {808, "SAVE", 15, 3},
    {901, "SWITCH WINDOW", 15, 3},
    {902, "CLOSE WINDOW", 15, 3},
    {903, "OPEN EXPLORER", 15, 3},
    {904, "RUN", 15, 3},
    {905, "SHOW DESKTOP", 15, 3},
    {906, "LOCK PC", 15, 3},
    {907, "BROWSER HOME", 14, 10},
    {908, "BROWSER BACKWARD", 14, 10},
    {909, "BROWSER FORWARD", 14, 10},
    {910, "BROWSER STOP", 14, 10},
    {911, "BROWSER REFRESH", 14, 10},
    {912, "BROWSER SEARCH", 14, 10},
    {913, "BROWSER FAVORITE", 14, 10},
    {914, "MAIL", 14, 10},
    {1001, "PLAY/PAUSE", 14, 10},
    {1002, "STOP", 14, 10},
    {1003, "PREVIOUS TRACK", 14, 10},
    {1004, "NEXT TRACK", 14, 10},
    {1005, "VOLUME UP", 14, 10},
    {1006, "VOLUME DOWN", 14, 10},
    {1007, "MUTE", 14, 10},
    {1008, "MEDIA PLAYER", 19, 10},
    {11, "MACRO", 17, 4},
    {12, "FIRE KEY...", 25, 13},
    {13, "DPI SWITCH", 8, -1},
    {1301, "DPI SWITCH CYCLE", 8, 1},
    {1302, "DPI +", 10, 1},
    {1303, "DPI -", 9, 1},
    {14, "PROFILE SWITCH", 13, 1},
    {15, "REPORT RATE", 8, -1},
    {1501, "REPORT RATE +", 23, 1},
    {1502, "REPORT RATE -", 24, 1},
    {16, "DISABLE", 14, 10},
}};

// A linear search returning the first matching row, or -1 when no row has that menu id. Callers
// must check for -1 before indexing.
int ButtonFunctionRowOfMenuId(std::int32_t menuItemId) {
  for (int row = 0; row < kButtonFunctionRows; ++row) {
    if (ButtonFunctionTable[row].MenuItemID == menuItemId) return row;
  }
  return -1;
}

namespace {
constexpr std::array<TKeyBitmapEntry, kKeyBitmapEntries> BuildKeyBitmapTable() {
  std::array<TKeyBitmapEntry, kKeyBitmapEntries> table{};
  for (int j = 0; j < kKeyBitmapEntries; ++j) {
    // Entry j holds 7 followed by the low, middle and high bytes of 1 << j; for example j = 9
    // gives 7, 0x00, 0x02, 0x00. Bits 24 and above do not fit the three bytes, and a j of 32 or
    // more would stop the constant evaluation from compiling.
    const std::uint32_t mask = 1u << j;
    table[j] = {7, static_cast<std::uint8_t>(mask & 0xFF), static_cast<std::uint8_t>((mask >> 8) & 0xFF),
                static_cast<std::uint8_t>((mask >> 16) & 0xFF)};
  }
  return table;
}
}  // namespace

// Computed at compile time: the table is constant data, not built at run time.
constexpr std::array<TKeyBitmapEntry, kKeyBitmapEntries> kKeyBitmapTable = BuildKeyBitmapTable();
const std::array<TKeyBitmapEntry, kKeyBitmapEntries> KeyBitmapTable = kKeyBitmapTable;

}  // namespace quorv
