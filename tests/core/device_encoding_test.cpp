/*
 * Tests the byte encoders that turn profile and macro settings into device records. A function
 * slot is four bytes: the function code and three parameter bytes chosen by the kind of function.
 * The button and wheel tables hold a count followed by slots. The CPI block, report-rate code,
 * light records, macro actions, macro blocks and in-place button reordering are covered as well.
 * Values that do not fit their byte, or keys that have no single usage byte, raise ERangeError,
 * and a refused call leaves the caller's output unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/device_encoding.h"
#include "core/range_error.h"

namespace quorv {
namespace {

std::unique_ptr<TMouseProfileInfo> NewProfile() { return std::make_unique<TMouseProfileInfo>(); }

// Builds a zeroed entry with the given code, then lets the caller fill the fields that code uses.
TBUTTONFUNCINFO Entry(std::int32_t code, const std::function<void(TBUTTONFUNCINFO&)>& fill = {}) {
  TBUTTONFUNCINFO entry{};
  entry.FunctionCode = code;
  if (fill) fill(entry);
  return entry;
}

TEST(DeviceEncoding, FunctionSlots) {
  const struct {
    const char* name;
    TBUTTONFUNCINFO entry;
    TFunctionSlot slot;
  } cases[] = {
      {"left click", Entry(1), {0x01, 0, 0, 0}},
      {"single key A", Entry(16, [](auto& e) { e.SingleKey.nKeyValue1 = 65; }), {0x10, 0, 0x04, 0}},
      {"single key PAGE UP extended", Entry(16, [](auto& e) { e.SingleKey.nKeyValue1 = 33; e.SingleKey.nKey1Extended = 225; }),
       {0x10, 0, 75, 0}},
      {"ctrl+shift+T", Entry(15, [](auto& e) { e.ComboKey.nModifier = 6; e.ComboKey.nKeyValue1 = 84; }), {0x0F, 0x03, 0x17, 0}},
      {"fire key", Entry(25, [](auto& e) { e.FireKey.KeyCode = 129; e.FireKey.nLoopCount = 3; e.FireKey.DelyValue = 1; }),
       {0x19, 0x81, 0x03, 0x01}},
      {"looping macro of 10",
       Entry(17, [](auto& e) { e.MacroKeyInfo.nMacroIndex = 2; e.MacroKeyInfo.nLoopRunWhenPressed = 1; e.MacroKeyInfo.MacroListCount = 10; }),
       {0x11, 0x82, 0x21, 0}},
      {"macro of 128", Entry(17, [](auto& e) { e.MacroKeyInfo.nMacroIndex = 5; e.MacroKeyInfo.MacroListCount = 128; }),
       {0x11, 0x05, 0x83, 0x01}},
      {"empty macro", Entry(17, [](auto& e) { e.MacroKeyInfo.nMacroIndex = 1; }), {0x11, 0x01, 0, 0}},
      {"consumer usage", Entry(14, [](auto& e) { e.HidCode.nKeyValue1 = 0x23; e.HidCode.nKeyValue2 = 0x02; }), {0x0E, 0, 0x23, 0x02}},
      {"wheel", Entry(11, [](auto& e) { e.WheelParam = 3; }), {0x0B, 3, 0, 0}},
      {"param 1 low byte", Entry(1, [](auto& e) { e.FuncParam[0] = 0x1234; }), {0x01, 0x34, 0, 0}},
      {"code 18", Entry(18, [](auto& e) { e.FuncParam[1] = 0x1234; }), {0x12, 0, 0, 0x34}},
      {"raw", Entry(19, [](auto& e) { e.RawParams[0] = 7; e.RawParams[1] = 8; e.RawParams[2] = 9; }), {0x13, 7, 8, 9}},
      {"code 26", Entry(26, [](auto& e) { e.FuncParam[3] = 0x105; e.FuncParam[4] = 6; }), {0x1A, 0, 5, 6}},
      {"code 27", Entry(27, [](auto& e) { e.FuncParam[5] = 0x203; }), {0x1B, 3, 0, 0}},
      {"code only", Entry(5, [](auto& e) { e.FuncParam[0] = 9; e.WheelParam = 9; }), {0x05, 0, 0, 0}},
  };
  // Each case compares all four slot bytes.
  for (const auto& c : cases) EXPECT_EQ(EncodeFunctionSlot(c.entry), c.slot) << c.name;
}

TEST(DeviceEncoding, StrictSlotValuesRaise) {
  const struct {
    const char* name;
    TBUTTONFUNCINFO entry;
  } cases[] = {
      {"function code", Entry(256)},
      {"negative function code", Entry(-1)},
      {"browser key as single key", Entry(16, [](auto& e) { e.SingleKey.nKeyValue1 = 166; e.SingleKey.nKey1Extended = 1; })},
      {"launch key in a combination", Entry(15, [](auto& e) { e.ComboKey.nModifier = 2; e.ComboKey.nKeyValue2 = 180; })},
      {"combination modifier", Entry(15, [](auto& e) { e.ComboKey.nModifier = 0x100; })},
      {"wheel", Entry(12, [](auto& e) { e.WheelParam = 256; })},
      {"consumer usage", Entry(14, [](auto& e) { e.HidCode.nKeyValue1 = 548; })},
      {"macro index", Entry(17, [](auto& e) { e.MacroKeyInfo.nMacroIndex = 256; e.MacroKeyInfo.nLoopRunWhenPressed = 1; })},
  };
  // Each case spoils one value; every one must throw instead of being truncated.
  for (const auto& c : cases) EXPECT_THROW(EncodeFunctionSlot(c.entry), ERangeError) << c.name;
}

TEST(DeviceEncoding, ButtonAndWheelTables) {
  auto profile = NewProfile();
  auto& config = profile->ConfigInfo;
  config.ButtonCount = 7;
  for (int i = 0; i < 7; ++i) config.ButtonFuncInfo[i] = Entry(i + 1);
  config.VWheelButtonFuncInfo[0] = Entry(11, [](auto& e) { e.WheelParam = 1; });
  config.VWheelButtonFuncInfo[1] = Entry(12, [](auto& e) { e.WheelParam = 2; });

  const TFunctionTable buttons = BuildButtonTable(*profile);
  // The count is taken from ButtonCount.
  EXPECT_EQ(FunctionTableCount(buttons), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(FunctionTableSlot(buttons, i), (TFunctionSlot{std::uint8_t(i + 1), 0, 0, 0}));
  EXPECT_EQ(FunctionTableSlot(buttons, 7), (TFunctionSlot{}));
  EXPECT_EQ(FunctionTableSlot(buttons, 8), (TFunctionSlot{}));

  const TFunctionTable wheel = BuildWheelTable(*profile);
  // The wheel table is a count of 2, then the up and down slots; the rest of the table stays zero.
  const std::vector<std::uint8_t> expected = {2, 0, 0x0B, 1, 0, 0, 0x0C, 2, 0, 0};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wheel.begin()));
  EXPECT_TRUE(std::all_of(wheel.begin() + 10, wheel.end(), [](auto b) { return b == 0; }));

  config.ButtonCount = 3;
  // Slots past ButtonCount stay zero.
  EXPECT_EQ(FunctionTableSlot(BuildButtonTable(*profile), 3), (TFunctionSlot{}));
  config.ButtonCount = 8;  // the profile has seven buttons
  EXPECT_THROW(BuildButtonTable(*profile), ERangeError);
  // A negative count is refused as well.
  config.ButtonCount = -1;
  EXPECT_THROW(BuildButtonTable(*profile), ERangeError);
}

TEST(DeviceEncoding, CPIBlock) {
  auto profile = NewProfile();
  auto& config = profile->ConfigInfo;
  config.CPILevel = 5;
  config.CurrentCPIIndex = 3;
  config.CPIState[0] = {8200, 8200, 1, {0, 0}};
  config.CPIState[1] = {1000, 16400, 0, {7, 7}};
  config.CPIState[4] = {1049, 99, 1, {0, 0}};
  config.CPIState[5] = {800, 800, 1, {0, 0}};  // levels past 5 are not the device's

  const TCPIBlock block = BuildCPIBlock(*profile);
  // After the level count and the current level, each level takes 8 bytes: the enabled flag, then
  // the first two values divided by 50, little-endian, then zeros. For example 8200 / 50 = 164 =
  // 0xA4, and 16400 / 50 = 328 = 0x0148.
  const std::vector<std::uint8_t> head = {5, 0, 3, 0, 0x01, 0xA4, 0x00, 0xA4, 0x00, 0, 0, 0,
                                          0x00, 20, 0, 0x48, 0x01, 0, 0, 0};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), block.begin()));
  // The fifth level at offset 4 + 4 × 8 = 36 truncates: 1049 / 50 gives 20 and 99 / 50 gives 1.
  const std::vector<std::uint8_t> last = {1, 20, 0, 1, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(last.begin(), last.end(), block.begin() + 36));

  // The current level must fit 16 bits.
  config.CurrentCPIIndex = 65536;
  EXPECT_THROW(BuildCPIBlock(*profile), ERangeError);
  config.CurrentCPIIndex = 0;
  // An enabled flag of 256 does not fit its byte.
  config.CPIState[2].Enabled = 256;
  EXPECT_THROW(BuildCPIBlock(*profile), ERangeError);
}

TEST(DeviceEncoding, ReportRateCodes) {
  auto profile = NewProfile();
  const struct {
    std::uint16_t rate;
    std::uint8_t code;
  } cases[] = {{125, 8}, {250, 4}, {500, 2}, {1000, 1}, {333, 4}, {0, 4}};
  for (const auto& c : cases) {
    profile->ConfigInfo.ReportRate = c.rate;
    EXPECT_EQ(ReportRateToCode(*profile), c.code) << c.rate;
  }
}

TEST(DeviceEncoding, LightRecords) {
  const TLEDCONFIG red{255, 0, 0, 2, 3, 1};
  // The profile's light record stores 255 minus each of the first three bytes; the plain record
  // copies them.
  EXPECT_EQ(ProfileLightRecord(red), (TLightRecord{0, 255, 255, 2, 3, 1}));
  EXPECT_EQ(LightRecord(red), (TLightRecord{255, 0, 0, 2, 3, 1}));
}

TEST(DeviceEncoding, MacroActions) {
  const struct {
    const char* name;
    std::int64_t t, s, a, b;
    TMacroAction bytes;
  } cases[] = {
      {"key press", 4, 1, 4, 0, {0x84, 4, 0}},
      {"key release", 4, 0, 4, 1, {0x04, 4, 1}},
      {"unknown state", 4, 2, 4, 0, {0, 0, 0}},
      {"unknown state wins over a range", 300, 5, 999, 999, {0, 0, 0}},
      {"delay ignores the state bit", 6, 1, 0xE8, 0x03, {6, 0xE8, 0x03}},
      {"loop end counting", 7, 0, 0, 5, {7, 5, 0}},
      {"loop end while held", 7, 1, 1, 5, {0x87, 0, 0}},
      {"mouse button", 1, 1, 1, 0, {0x81, 1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeMacroAction(c.t, c.s, c.a, c.b), c.bytes) << c.name;
  // The type, a usage of 548 and a second value of 256 each fail to fit a byte.
  EXPECT_THROW(EncodeMacroAction(256, 0, 0, 0), ERangeError);
  EXPECT_THROW(EncodeMacroAction(4, 1, 548, 1), ERangeError);
  EXPECT_THROW(EncodeMacroAction(6, 0, 0, 256), ERangeError);

  TMACROKEY key{mkKeyboard, 1, 65, 0};  // A pressed: the usage, then the extended flag
  EXPECT_EQ(EncodeMacroKey(key), (TMacroAction{0x84, 4, 0}));
  key = {mkKeyboard, 0, 38, 1};  // extended up arrow released
  EXPECT_EQ(EncodeMacroKey(key), (TMacroAction{0x04, 82, 1}));
}

// Alternates release and press of A, and writes no more actions than the list holds even when the
// count says more.
TMACROKEYINFO Macro(int actions) {
  TMACROKEYINFO macro{};
  macro.MacroListCount = actions;
  for (int j = 0; j < actions && j < kMaxMacroActions; ++j) macro.MacroList[j] = {mkKeyboard, std::uint16_t(j % 2), 65, 0};
  return macro;
}

TEST(DeviceEncoding, MacroBlocks) {
  auto list = std::make_unique<TMACROKEYINFOLIST>();
  list->nMacroInfoCount = 3;
  list->MacroInfos[0] = Macro(0);
  list->MacroInfos[0].nLoopCount = 4;
  list->MacroInfos[1] = Macro(59);
  list->MacroInfos[2] = Macro(2);
  list->MacroInfos[2].nLoopRunWhenPressed = 1;
  list->MacroInfos[2].nLoopCount = 9;

  const TMacroDeviceRecord record = BuildMacroBlocks(*list);
  // The end action carries the loop count: 7, 4, 0.
  EXPECT_EQ(MacroBlockLength(record, 0), 3u);  // an empty macro still sends its end action
  EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + 4), (std::vector<std::uint8_t>{7, 4, 0, 0}));
  // 59 × 3 + 3 = 180 bytes, with the end action's type at byte 177.
  EXPECT_EQ(MacroBlockLength(record, 1), 180u);  // 59 actions fill the block exactly
  const auto block1 = MacroBlock(record, 1);
  EXPECT_EQ(block1[0], 0x04);
  EXPECT_EQ(block1[3], 0x84);
  EXPECT_EQ(block1[177], 0x07);
  EXPECT_EQ(MacroBlockLength(record, 2), 9u);
  const auto block2 = MacroBlock(record, 2);
  // Two actions, then the end action 0x07 0 0; byte 9 lies past the length and stays zero.
  EXPECT_EQ(std::vector<std::uint8_t>(block2.begin(), block2.begin() + 10),
            (std::vector<std::uint8_t>{0x04, 4, 0, 0x84, 4, 0, 0x07, 0, 0, 0}));
  for (int m = 3; m < kDeviceMacroSlots; ++m) EXPECT_EQ(MacroBlockLength(record, m), 0u);
  EXPECT_EQ(record[kMacroLengthsOffset + 4], 180);  // u32 little-endian at 5400 + 4m
}

TEST(DeviceEncoding, MacrosThatDoNotFitRaise) {
  auto list = std::make_unique<TMACROKEYINFOLIST>();
  list->nMacroInfoCount = 1;
  // 60 actions need 183 bytes, more than a block holds.
  list->MacroInfos[0] = Macro(60);
  EXPECT_THROW(BuildMacroBlocks(*list), ERangeError);
  list->MacroInfos[0] = Macro(5);
  // The loop count must fit a byte.
  list->MacroInfos[0].nLoopCount = 256;
  EXPECT_THROW(BuildMacroBlocks(*list), ERangeError);
  list->MacroInfos[0] = Macro(5);
  list->MacroInfos[0].MacroList[2] = {mkKeyboard, 1, 170, 1};  // browser search: usage 545
  EXPECT_THROW(BuildMacroBlocks(*list), ERangeError);
  list->MacroInfos[0] = Macro(5);
  // 31 macros are more than the device's slots.
  list->nMacroInfoCount = 31;
  EXPECT_THROW(BuildMacroBlocks(*list), ERangeError);

  std::array<std::uint8_t, kMacroBlockSize> block;
  block.fill(0xEE);
  EXPECT_THROW(EncodeMacroBlock(Macro(60), block), ERangeError);
  EXPECT_EQ(block[0], 0xEE);  // a refused macro leaves the caller's block alone
}

TEST(DeviceEncoding, ReorderButtonFunctions) {
  auto profile = NewProfile();
  auto& entries = profile->ConfigInfo.ButtonFuncInfo;
  for (int i = 0; i < 7; ++i) {
    entries[i].ButtonIndex = static_cast<std::uint16_t>(i);
    entries[i].MacroKeyInfo.MacroList[100].VALUE1 = static_cast<std::uint8_t>(i);  // deep inside the entry too
  }
  // Entry i takes the old entry at the one-based position order[i]; the device order exchanges 3
  // with 4 and 5 with 6, so applying it twice restores the order.
  ReorderButtonFunctions(*profile, kDeviceButtonOrder);
  const int once[7] = {0, 1, 2, 4, 3, 6, 5};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(entries[i].ButtonIndex, once[i]);
    EXPECT_EQ(entries[i].MacroKeyInfo.MacroList[100].VALUE1, once[i]);
  }
  ReorderButtonFunctions(*profile, kDeviceButtonOrder);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(entries[i].ButtonIndex, i);

  // A rotation shows that nothing is read after it was overwritten.
  const int rotate[3] = {2, 3, 1};
  ReorderButtonFunctions(*profile, rotate);
  EXPECT_EQ(entries[0].ButtonIndex, 1);
  EXPECT_EQ(entries[1].ButtonIndex, 2);
  EXPECT_EQ(entries[2].ButtonIndex, 0);
  EXPECT_EQ(entries[3].ButtonIndex, 3);

  // 8 lies past the seven buttons.
  const int outside[2] = {1, 8};
  EXPECT_THROW(ReorderButtonFunctions(*profile, outside), ERangeError);
  // Eight positions are more than the seven entries.
  const int tooMany[8] = {1, 2, 3, 4, 5, 6, 7, 1};
  EXPECT_THROW(ReorderButtonFunctions(*profile, tooMany), ERangeError);
  EXPECT_EQ(entries[0].ButtonIndex, 1);  // refused lists change nothing
}

}  // namespace
}  // namespace quorv
