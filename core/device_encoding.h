#pragma once
// The mouse keeps compact records of its own, not the host's profile records. These pure
// functions turn a profile and a macro list into those byte layouts (all little-endian):
// function tables, CPI block, light records, report-rate code, macro blocks.
//
// A value that cannot be carried raises ERangeError ("strict" values above 255, a macro
// too long for its 180-byte block...). Every builder returns a fresh record, so a refused
// conversion never leaves a half-written one behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/records.h"

namespace quorv {

// Function table: u16 slot count, then 9 slots of 4 bytes (code, parameters 1..3).
constexpr std::size_t kFunctionTableSize = 38;
constexpr int kFunctionTableSlots = 9;
constexpr std::size_t kFunctionSlotSize = 4;
using TFunctionSlot = std::array<std::uint8_t, kFunctionSlotSize>;
using TFunctionTable = std::array<std::uint8_t, kFunctionTableSize>;

// CPI block: u16 level count, u16 current level, 5 levels of 8 bytes.
constexpr std::size_t kCPIBlockSize = 44;
using TCPIBlock = std::array<std::uint8_t, kCPIBlockSize>;

// Light record: R, G, B, BRIGHT_LEVEL, BREATH_SPEED, LIGHT_MODE.
constexpr std::size_t kLightRecordSize = 6;
using TLightRecord = std::array<std::uint8_t, kLightRecordSize>;

// Macro device record: 30 blocks of 180 bytes, then 30 u32 block lengths.
constexpr int kDeviceMacroSlots = 30;
constexpr std::size_t kMacroBlockSize = 180;
constexpr std::size_t kMacroActionSize = 3;
constexpr int kMaxDeviceMacroActions = 59;  // the end action takes the 60th place
constexpr std::size_t kMacroLengthsOffset = kMacroBlockSize * kDeviceMacroSlots;  // 5400
constexpr std::size_t kMacroDeviceRecordSize = kMacroLengthsOffset + 4 * kDeviceMacroSlots;  // 5520
using TMacroDeviceRecord = std::array<std::uint8_t, kMacroDeviceRecordSize>;
using TMacroAction = std::array<std::uint8_t, kMacroActionSize>;

// One button's or wheel direction's slot.
TFunctionSlot EncodeFunctionSlot(const TBUTTONFUNCINFO& entry);

// Count ConfigInfo.ButtonCount (at most 7), slot i from ButtonFuncInfo[i].
TFunctionTable BuildButtonTable(const TMouseProfileInfo& profile);
// Count 2, slots from the vertical wheel's up and down entries.
TFunctionTable BuildWheelTable(const TMouseProfileInfo& profile);

std::uint16_t FunctionTableCount(const TFunctionTable& table);
void SetFunctionTableCount(TFunctionTable& table, std::uint16_t count);
TFunctionSlot FunctionTableSlot(const TFunctionTable& table, int slot);
void SetFunctionTableSlot(TFunctionTable& table, int slot, const TFunctionSlot& value);

TCPIBlock BuildCPIBlock(const TMouseProfileInfo& profile);

// ReportRate 125 -> 8, 250 -> 4, 500 -> 2, 1000 -> 1, anything else -> 4.
std::uint8_t ReportRateToCode(const TMouseProfileInfo& profile);

// The profile area's light: R, G, B inverted (255 - value), the rest as they are.
TLightRecord ProfileLightRecord(const TLEDCONFIG& light);
// Lights 0..2: the six bytes as they are.
TLightRecord LightRecord(const TLEDCONFIG& light);

// One action: a state other than 0/1 gives 00 00 00; otherwise t, a and b must fit a byte.
TMacroAction EncodeMacroAction(std::int64_t type, std::int64_t state, std::int64_t a, std::int64_t b);

// The device action of one stored macro action (keyboard keys become HID usages).
TMacroAction EncodeMacroKey(const TMACROKEY& key);

// Block of one macro: its actions then the end action. Returns the block length
// (3 x actions + 3). Range error when the macro holds more than 59 actions, or an action
// or the loop count does not fit.
std::uint32_t EncodeMacroBlock(const TMACROKEYINFO& macro, std::span<std::uint8_t, kMacroBlockSize> block);

// The whole macro device record of a list (slots past the list stay empty).
TMacroDeviceRecord BuildMacroBlocks(const TMACROKEYINFOLIST& list);

std::uint32_t MacroBlockLength(const TMacroDeviceRecord& record, int slot);
void SetMacroBlockLength(TMacroDeviceRecord& record, int slot, std::uint32_t length);
std::span<const std::uint8_t> MacroBlock(const TMacroDeviceRecord& record, int slot);

// Rearranges ButtonFuncInfo: entry i := the entry that was at positions[i] - 1 (1-based
// positions 1..7, at most 7 of them); entries past the list are untouched. All entries are
// copied before any is stored, so a permutation moves entries instead of duplicating them.
void ReorderButtonFunctions(TMouseProfileInfo& profile, std::span<const int> positions);

// The order of the device's button slots: buttons 3/4 and 5/6 change places.
constexpr std::array<int, 7> kDeviceButtonOrder = {1, 2, 3, 5, 4, 7, 6};

}  // namespace quorv
