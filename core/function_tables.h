#pragma once
// Constant tables of the record unit: the button-function table that
// TBUTTONFUNCINFO.FunctionIndex points into, and the key bitmap of input report 7.
#include <array>
#include <cstdint>

namespace quorv {

struct TButtonFunctionRow {
  std::int32_t MenuItemID;
  const char* Caption;   // the menu item's caption, shown through the translation
  std::int32_t FunctionCode;
  std::int32_t FunctionGroup;  // -1 where the row is a menu folder that assigns nothing
};

constexpr int kButtonFunctionRows = 48;
extern const std::array<TButtonFunctionRow, kButtonFunctionRows> ButtonFunctionTable;

// Row of the button-function table for a menu item id, or -1.
int ButtonFunctionRowOfMenuId(std::int32_t menuItemId);

// Named rows the builders and the monitor use.
enum TButtonFunctionRowIndex : int {
  bfLeftClick = 0,
  bfRightClick = 1,
  bfMiddleButton = 2,
  bfForward = 3,
  bfBackward = 4,
  bfSingleKey = 5,
  bfComboKey = 6,
  bfMicrophoneMute = 28,  // captioned "MAIL"; the monitor runs the microphone mute for it
  bfMediaPlayer = 36,
  bfMacro = 37,
  bfFireKey = 38,
  bfDpiSwitchCycle = 40,
  bfProfileSwitch = 43,
  bfDisable = 47,
};

// Entry j: report id 7, then the 24-bit mask with only bit j set, little-endian.
constexpr int kKeyBitmapEntries = 24;
using TKeyBitmapEntry = std::array<std::uint8_t, 4>;
extern const std::array<TKeyBitmapEntry, kKeyBitmapEntries> KeyBitmapTable;

}  // namespace quorv
