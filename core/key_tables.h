#pragma once
// Key tables: Windows virtual-key codes (with their extended flag) to the HID usages the
// mouse wants and to the names the user reads; modifier texts and bits; the ready-made
// combinations and consumer keys the function menus offer.
//
// Every table here is constant data, complete at compile time, so no lookup ever builds
// or changes one and any thread may read them.
//
// Two modifier bit sets live side by side and must never be mixed up:
//   - key-combination flags (TCOMBOKEYINFO.nModifier): Alt 1, Ctrl 2, Shift 4, Win 8;
//   - HID modifier bits (THID_CODE_INFO.nModifier, the device's combination slot):
//     Ctrl 1, Shift 2, Alt 4, GUI 8.
// ModifierToHidModifier is the only road from the first to the second.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.h"

namespace quorv {

// Key-combination modifier flags (TCOMBOKEYINFO.nModifier).
enum TComboModifierFlag : std::uint8_t {
  cmAlt = 1,
  cmCtrl = 2,
  cmShift = 4,
  cmWin = 8,
};

// HID keyboard modifier bits (left-hand keys of the HID modifier byte).
enum THidModifierBit : std::uint8_t {
  hmCtrl = 1,
  hmShift = 2,
  hmAlt = 4,
  hmGui = 8,
};

// The extended flag as stored: 224 for the plain form of a key, 225 for a key that is
// always extended or for the extended form.
constexpr std::int32_t kKeyPlain = 224;
constexpr std::int32_t kKeyExtended = 225;

constexpr int kKeyTableSize = 300;
constexpr int kSmallKeyTableSize = 50;

// A short fixed text inside a constant table entry.
struct TKeyText {
  char Chars[24] = {};

  constexpr TKeyText() = default;
  constexpr TKeyText(std::string_view text) {  // NOLINT: built from literals in the tables
    for (std::size_t i = 0; i < text.size() && i + 1 < sizeof Chars; ++i) Chars[i] = text[i];
  }
  constexpr std::string_view View() const {
    std::size_t n = 0;
    while (n < sizeof Chars && Chars[n] != 0) ++n;
    return std::string_view(Chars, n);
  }
};

struct TKeyboardInfoTable {
  TKeyText VKName;            // the virtual-key constant's name
  std::int32_t VKCode;
  std::int32_t ScanCode;
  std::int32_t Extended;      // kKeyPlain or kKeyExtended
  std::int32_t HIDCode;       // -1 for none
  TKeyText KeyDescription;    // shown to the user
};

using TKeyboardInfoTables = std::array<TKeyboardInfoTable, kKeyTableSize>;

// Indexed by virtual-key code 0..299.
extern const TKeyboardInfoTables PlainKeyTable;
extern const TKeyboardInfoTables ExtendedKeyTable;

// HID usage of a key, 0 when it has none or the code is outside 0..299. The flag 224/0
// reads the plain table; 225/1 the plain entry when that key is always extended, else the
// extended table; any other flag the extended table. Usages of the consumer keys
// (browser, volume, media, launch) exceed 255.
std::int32_t KeyCodeToHidCode(std::int64_t keyCode, std::int32_t extended);

// The key's name for the user, chosen as above; empty when the code is outside 0..299.
std::string KeyCodeToDescription(std::int64_t keyCode, std::int32_t extended);

// "Alt+", "Ctrl+", "Shift+", "WIN+" in this order for the combination flags set.
std::string ModifierToText(std::uint8_t comboFlags);

// Combination flags to HID modifier bits; bits other than the four flags are dropped.
std::uint8_t ModifierToHidModifier(std::uint8_t comboFlags);

// nModifier := hidModifier (range error above 65535), key values := the keys' HID usages.
void MakeHidCodeInfo(std::int64_t hidModifier, std::int64_t key1, std::int32_t extended1, std::int64_t key2,
                     std::int32_t extended2, THID_CODE_INFO& out);

// Stores the arguments (range error above 65535 or below 0) with an empty text.
void MakeComboKeyInfo(std::int64_t comboFlags, std::int64_t key1, std::int64_t extended1, std::int64_t key2,
                      std::int64_t extended2, TCOMBOKEYINFO& out);

// Consumer keys and ready-made combinations of the function menus. An index 0..49 copies
// its entry (all zero past the listed rows); above 49 the output is left as it was; a
// negative index is a range error.
void GetMediaHidCode(std::int32_t index, THID_CODE_INFO& out);
void GetBrowserHidCode(std::int32_t index, THID_CODE_INFO& out);
void GetEditComboKey(std::int32_t index, TCOMBOKEYINFO& out);
void GetSystemComboKey(std::int32_t index, TCOMBOKEYINFO& out);
void GetBrowserComboKey(std::int32_t index, TCOMBOKEYINFO& out);

}  // namespace quorv
