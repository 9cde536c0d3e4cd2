/*
 * Turns host profile and macro records into the mouse's little-endian byte layouts: function
 * tables, the CPI block, light records, the report-rate code and the macro device record.
 * EncodeFunctionSlot feeds BuildTable, which builds the button and wheel tables. EncodeMacroKey
 * feeds EncodeMacroAction, which feeds EncodeMacroBlock, which feeds BuildMacroBlocks;
 * BuildMacroBlocks also stores each block's length in the record's trailing length table. Values
 * the device needs whole pass through Strict and raise ERangeError when they do not fit, while the
 * rest keep only their low byte. Each builder fills a fresh zeroed array and keeps no state
 * between calls.
 */
#include "core/device_encoding.h"

#include <string>
#include <vector>

#include "core/key_tables.h"
#include "core/range_error.h"

namespace quorv {
namespace {

// A value the device reads as a whole byte: refused when it does not fit.
std::uint8_t Strict(std::int64_t value, const char* what) { return CheckedNarrow<std::uint8_t>(value, what); }

// A value of which the device only ever needs the low byte.
std::uint8_t LowByte(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Writes the low byte first, so 0x1499 becomes 99 14; the caller keeps offset + 1 inside the span.
void PutWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Reads a word back in the same low-first order that PutWord writes.
std::uint16_t GetWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Byte length of the device block of the macro a button holds; 0 for an empty macro.
std::int64_t MacroBlockLengthOfEntry(const TMACROKEYINFO& macro) {
  // Each action and the closing end action take 3 bytes, so 4 actions give 15, the same length
  // EncodeMacroBlock returns; a zero or negative count gives 0.
  const std::int64_t count = macro.MacroListCount;
  return count > 0 ? 3 * (count + 1) : 0;
}

TFunctionTable BuildTable(std::span<const TBUTTONFUNCINFO> entries, std::int64_t count) {
  TFunctionTable table{};
  // Each slot index is checked through CheckedIndex against the entries given and, in SlotOffset,
  // against the table's 9 slots; slots past the count stay zero.
  const auto slots = CheckedNarrow<std::uint16_t>(count, "function table count");
  SetFunctionTableCount(table, slots);
  for (int i = 0; i < slots; ++i) {
    const auto& entry = entries[CheckedIndex(i, entries.size(), "button index")];
    SetFunctionTableSlot(table, i, EncodeFunctionSlot(entry));
  }
  return table;
}

// The 2-byte count comes first, then 4 bytes per slot: slot 3 starts at 14, and slot 8 fills bytes
// 34..37 of the 38-byte table.
std::size_t SlotOffset(int slot) { return 2 + kFunctionSlotSize * CheckedIndex(slot, kFunctionTableSlots, "function slot"); }

}  // namespace

// Byte 0 is always the code; the code alone decides which of bytes 1..3 are filled, and a code
// with no case below leaves them 0.
TFunctionSlot EncodeFunctionSlot(const TBUTTONFUNCINFO& entry) {
  const std::uint8_t code = Strict(entry.FunctionCode, "function code");
  TFunctionSlot slot{code, 0, 0, 0};
  switch (code) {
    case 1:
      // Only the low byte of the parameter is kept, so 0x1234 is sent as 0x34.
      slot[1] = LowByte(entry.FuncParam[0]);
      break;
    case 11:
    case 12:
      slot[1] = Strict(entry.WheelParam, "wheel parameter");
      break;
    case 14:
      // The consumer usage is split over two bytes, each of which must fit a byte on its own.
      slot[2] = Strict(entry.HidCode.nKeyValue1, "consumer usage low byte");
      slot[3] = Strict(entry.HidCode.nKeyValue2, "consumer usage high byte");
      break;
    case 15: {
      const auto& combo = entry.ComboKey;
      // The modifier is checked twice: the stored value must fit a byte before it is mapped, and
      // the mapped HID modifier must fit one too.
      slot[1] = Strict(ModifierToHidModifier(Strict(combo.nModifier, "combination modifier")), "HID modifier");
      slot[2] = Strict(KeyCodeToHidCode(combo.nKeyValue1, combo.nKey1Extended), "HID usage of combination key 1");
      slot[3] = Strict(KeyCodeToHidCode(combo.nKeyValue2, combo.nKey2Extended), "HID usage of combination key 2");
      break;
    }
    case 16:
      slot[2] = Strict(KeyCodeToHidCode(entry.SingleKey.nKeyValue1, entry.SingleKey.nKey1Extended),
                       "HID usage of the single key");
      break;
    case 17: {
      const auto& macro = entry.MacroKeyInfo;
      // The loop-while-pressed flag shares the index byte as its top bit, so macro 5 with the flag
      // set is sent as 0x85.
      const int loopBit = macro.nLoopRunWhenPressed != 0 ? 0x80 : 0;
      slot[1] = Strict(macro.nMacroIndex | loopBit, "macro index");
      // This is the length EncodeMacroBlock gives the same macro, so the slot matches the block
      // that is written: 10 actions give 33, sent as 21 00.
      const std::int64_t length = MacroBlockLengthOfEntry(macro);
      slot[2] = LowByte(length);
      slot[3] = LowByte(length >> 8);
      break;
    }
    case 18:
      slot[3] = LowByte(entry.FuncParam[1]);
      break;
    case 19:
      // These three bytes are copied with no range check.
      slot[1] = entry.RawParams[0];
      slot[2] = entry.RawParams[1];
      slot[3] = entry.RawParams[2];
      break;
    case 25:
      slot[1] = LowByte(entry.FireKey.KeyCode);
      slot[2] = LowByte(entry.FireKey.nLoopCount);
      slot[3] = LowByte(entry.FireKey.DelyValue);
      break;
    case 26:
      slot[2] = LowByte(entry.FuncParam[3]);
      slot[3] = LowByte(entry.FuncParam[4]);
      break;
    case 27:
      slot[1] = LowByte(entry.FuncParam[5]);
      break;
    default:  // functions the device knows by their code alone
      break;
  }
  return slot;
}

TFunctionTable BuildButtonTable(const TMouseProfileInfo& profile) {
  return BuildTable(profile.ConfigInfo.ButtonFuncInfo, profile.ConfigInfo.ButtonCount);
}

TFunctionTable BuildWheelTable(const TMouseProfileInfo& profile) {
  return BuildTable(profile.ConfigInfo.VWheelButtonFuncInfo, 2);
}

std::uint16_t FunctionTableCount(const TFunctionTable& table) { return GetWord(table, 0); }

void SetFunctionTableCount(TFunctionTable& table, std::uint16_t count) { PutWord(table, 0, count); }

TFunctionSlot FunctionTableSlot(const TFunctionTable& table, int slot) {
  const std::size_t offset = SlotOffset(slot);
  return {table[offset], table[offset + 1], table[offset + 2], table[offset + 3]};
}

void SetFunctionTableSlot(TFunctionTable& table, int slot, const TFunctionSlot& value) {
  const std::size_t offset = SlotOffset(slot);
  for (std::size_t i = 0; i < kFunctionSlotSize; ++i) table[offset + i] = value[i];
}

TCPIBlock BuildCPIBlock(const TMouseProfileInfo& profile) {
  const auto& config = profile.ConfigInfo;
  TCPIBlock block{};
  PutWord(block, 0, config.CPILevel);
  // Word 0 holds the level count and word 2 the current level; level i then takes 8 bytes from 4 +
  // 8i, so level 4 ends at byte 43 of 44.
  PutWord(block, 2, CheckedNarrow<std::uint16_t>(config.CurrentCPIIndex, "current CPI level"));
  for (int i = 0; i < kCpiLevelCount; ++i) {
    const TCPISTATE& level = config.CPIState[i];
    const std::size_t offset = 4 + 8 * static_cast<std::size_t>(i);
    block[offset] = Strict(level.Enabled, "CPI level enabled flag");
    // The device counts in steps of 50 CPI.
    PutWord(block, offset + 1, static_cast<std::uint16_t>(level.CPIX / 50));
    // Y is divided the same way; integer division drops the remainder, so 1625 and 1600 both give
    // 32.
    PutWord(block, offset + 3, static_cast<std::uint16_t>(level.CPIY / 50));
  }
  return block;
}

// Any rate not in the table is sent as code 4, the same code as 250.
std::uint8_t ReportRateToCode(const TMouseProfileInfo& profile) {
  switch (profile.ConfigInfo.ReportRate) {
    case 125: return 8;
    case 250: return 4;
    case 500: return 2;
    case 1000: return 1;
    default: return 4;
  }
}

// Only the colours are inverted, so an R of 200 is stored as 55.
TLightRecord ProfileLightRecord(const TLEDCONFIG& light) {
  // The profile area's light is stored inverted by the device.
  return {static_cast<std::uint8_t>(255 - light.R), static_cast<std::uint8_t>(255 - light.G),
          static_cast<std::uint8_t>(255 - light.B), light.BRIGHT_LEVEL, light.BREATH_SPEED, light.LIGHT_MODE};
}

TLightRecord LightRecord(const TLEDCONFIG& light) {
  return {light.R, light.G, light.B, light.BRIGHT_LEVEL, light.BREATH_SPEED, light.LIGHT_MODE};
}

TMacroAction EncodeMacroAction(std::int64_t type, std::int64_t state, std::int64_t a, std::int64_t b) {
  // An action with an unknown state is sent as a no-op, whatever its values.
  if (state != 0 && state != 1) return {0, 0, 0};
  // These checks run only after the state test, so an action with an unknown state never raises.
  const std::uint8_t t = Strict(type, "macro action type");
  const std::uint8_t first = Strict(a, "macro action value 1");
  const std::uint8_t second = Strict(b, "macro action value 2");
  // State 1 sets the top bit of the type byte; delay actions never carry this bit and keep both
  // values.
  const std::uint8_t pressed = state == 1 ? 0x80 : 0;
  if (t == mkDelay) return {t, first, second};
  // The second byte carries b only when a is 0, and the third byte is always 0. For the end
  // action, a macro that loops while pressed therefore sends a count of 0, and any other macro
  // sends its loop count.
  if (t == mkLoop) return {static_cast<std::uint8_t>(t | pressed), first > 0 ? std::uint8_t{0} : second, 0};
  return {static_cast<std::uint8_t>(t | pressed), first, second};
}

TMacroAction EncodeMacroKey(const TMACROKEY& key) {
  // Keyboard actions store a virtual-key code and its extended flag; the device wants the usage.
  const std::int64_t a = key.nKeyType == mkKeyboard ? KeyCodeToHidCode(key.VALUE1, key.VALUE2) : key.VALUE1;
  return EncodeMacroAction(key.nKeyType, key.nKeyState, a, key.VALUE2);
}

std::uint32_t EncodeMacroBlock(const TMACROKEYINFO& macro, std::span<std::uint8_t, kMacroBlockSize> block) {
  // The limit is 59 because 59 × 3 + 3 = 180 fills the block exactly.
  const std::int32_t count = macro.MacroListCount;
  if (count < 0 || count > kMaxDeviceMacroActions) {
    throw ERangeError("Range check error: a macro of " + std::to_string(count) + " actions does not fit the mouse (at most " +
                      std::to_string(kMaxDeviceMacroActions) + ")");
  }
  // Encode into a scratch block first, so a refused macro leaves the caller's block alone.
  std::array<std::uint8_t, kMacroBlockSize> scratch{};
  for (int j = 0; j < count; ++j) {
    TMacroAction action;
    try {
      action = EncodeMacroKey(macro.MacroList[j]);
    } catch (const ERangeError& e) {
      // The 1-based action number is added to the message, so the third action reads "(action 3)".
      throw ERangeError(std::string(e.what()) + " (action " + std::to_string(j + 1) + ")");
    }
    std::copy(action.begin(), action.end(), scratch.begin() + 3 * j);
  }
  Strict(macro.nLoopCount, "macro loop count");
  const TMacroAction end = EncodeMacroAction(mkLoop, 0, macro.nLoopRunWhenPressed, macro.nLoopCount);
  // The end action follows the last action directly; with 59 actions it fills bytes 177..179.
  std::copy(end.begin(), end.end(), scratch.begin() + 3 * count);
  // All 180 scratch bytes are copied, so bytes past the end action are zeroed in the caller's
  // block.
  std::copy(scratch.begin(), scratch.end(), block.begin());
  return static_cast<std::uint32_t>(3 * count + 3);
}

TMacroDeviceRecord BuildMacroBlocks(const TMACROKEYINFOLIST& list) {
  TMacroDeviceRecord record{};
  // Macro m goes to block m at 180 × m; slots past the list keep zero bytes and a length of 0.
  for (int m = 0; m < list.nMacroInfoCount; ++m) {
    const TMACROKEYINFO& macro = At(list.MacroInfos, m, "macro slot");
    const auto block = std::span<std::uint8_t, kMacroBlockSize>(record.data() + kMacroBlockSize * m, kMacroBlockSize);
    SetMacroBlockLength(record, m, EncodeMacroBlock(macro, block));
  }
  return record;
}

std::uint32_t MacroBlockLength(const TMacroDeviceRecord& record, int slot) {
  // The length table starts at 5400 with 4 bytes per slot, low byte first, so slot 2 uses bytes
  // 5408..5411. The top byte is widened before the 24-bit shift so that it is not shifted as a
  // signed int.
  const std::size_t offset = kMacroLengthsOffset + 4 * CheckedIndex(slot, kDeviceMacroSlots, "macro slot");
  return static_cast<std::uint32_t>(record[offset] | (record[offset + 1] << 8) | (record[offset + 2] << 16) |
                                    (std::uint32_t{record[offset + 3]} << 24));
}

void SetMacroBlockLength(TMacroDeviceRecord& record, int slot, std::uint32_t length) {
  const std::size_t offset = kMacroLengthsOffset + 4 * CheckedIndex(slot, kDeviceMacroSlots, "macro slot");
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

// The view always spans all 180 bytes; MacroBlockLength tells how many of them are in use.
std::span<const std::uint8_t> MacroBlock(const TMacroDeviceRecord& record, int slot) {
  return std::span<const std::uint8_t>(record).subspan(kMacroBlockSize * CheckedIndex(slot, kDeviceMacroSlots, "macro slot"),
                                                       kMacroBlockSize);
}

void ReorderButtonFunctions(TMouseProfileInfo& profile, std::span<const int> positions) {
  auto& entries = profile.ConfigInfo.ButtonFuncInfo;
  // Every copy is taken before anything is stored: storing while reading would let an
  // entry moved early be read again in its new place and appear twice.
  std::vector<TBUTTONFUNCINFO> copies;
  copies.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // The position count is checked against the number of entries, so a list longer than
    // ButtonFuncInfo is refused.
    CheckedIndex(i, std::size(entries), "reorder list length");
    // The positions are 1-based: with kDeviceButtonOrder, position 5 at index 3 brings in the old
    // entry at index 4, so entries 3 and 4 swap, and so do entries 5 and 6.
    copies.push_back(At(entries, positions[i] - 1, "button position"));
  }
  // Nothing is stored until every copy has succeeded, so a refused position leaves the profile
  // unchanged.
  for (std::size_t i = 0; i < copies.size(); ++i) entries[i] = copies[i];
}

}  // namespace quorv
