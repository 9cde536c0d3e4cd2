#include <gtest/gtest.h>

#include <cstring>

#include "core/key_tables.h"
#include "core/range_error.h"

namespace quorv {
namespace {

struct KeyCase {
  std::int64_t code;
  std::int32_t flag;
  std::int32_t usage;
  const char* text;
};

TEST(KeyTables, KeyCodeLookups) {
  const KeyCase cases[] = {
      {65, 0, 4, "A"},
      {65, 224, 4, "A"},
      {65, 1, 0, "UNDEFINED_041"},  // no extended form of A
      {65, 225, 0, "UNDEFINED_041"},
      {33, 0, 97, "PAGE UP"},  // the keypad's 9
      {33, 1, 75, "PAGE UP"},
      {91, 0, 227, "L WIN"},  // always extended: both flags read the plain entry
      {91, 1, 227, "L WIN"},
      {300, 0, 0, ""},
      {-1, 0, 0, ""},
      {299, 0, 0, "UNDEFINED_12B"},
      {13, 7, 88, "ENTER"},  // any other flag reads the extended table
      {13, 0, 40, "ENTER"},
      {0, 0, 0, ""},
      {5, 0, 0, "Undefined"},
      {158, 0, 0, "Undefined"},
      {48, 0, 39, "0"},
      {57, 0, 38, "9"},
      {90, 0, 29, "Z"},
      {96, 0, 98, "NUMPAD 0"},
      {105, 0, 97, "NUMPAD 9"},
      {110, 0, 99, "+"},
      {112, 0, 58, "F1"},
      {123, 0, 69, "F12"},
      {124, 0, 104, "F13"},
      {135, 0, 115, "F24"},
      {166, 1, 548, "BROWSER_BACK"},
      {183, 0, 402, "LAUNCH_APP2"},
      {220, 0, 49, "\\|"},
      {222, 0, 52, "'\""},
      {226, 0, 100, "Europe 2 (Note 2)"},
      {255, 1, 76, "DEL"},
      {255, 0, 0, "UNDEFINED_0FF"},
      {184, 0, 0, "UNDEFINED_0B8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " flag " << c.flag);
    EXPECT_EQ(KeyCodeToHidCode(c.code, c.flag), c.usage);
    EXPECT_EQ(KeyCodeToDescription(c.code, c.flag), c.text);
  }
}

TEST(KeyTables, EntriesCarryNamesScanCodesAndFlags) {
  EXPECT_EQ(PlainKeyTable[13].VKName.View(), "VK_RETURN");
  EXPECT_EQ(PlainKeyTable[65].VKName.View(), "VK_A");
  EXPECT_EQ(PlainKeyTable[5].VKName.View(), "VK_UNDEFINED_05");
  EXPECT_EQ(PlainKeyTable[184].VKName.View(), "VK_UNDEFINED_0B8");
  EXPECT_EQ(PlainKeyTable[224].VKName.View(), "VK_UNDEFINED_E0");
  EXPECT_EQ(PlainKeyTable[181].VKName.View(), "VK_LAUNCH_MEDIA_SELECT");
  EXPECT_EQ(PlainKeyTable[188].ScanCode, 51);
  EXPECT_EQ(PlainKeyTable[226].ScanCode, 86);
  EXPECT_EQ(PlainKeyTable[65].ScanCode, 0);
  EXPECT_EQ(ExtendedKeyTable[255].ScanCode, 94);
  EXPECT_EQ(ExtendedKeyTable[255].VKName.View(), "VK_POWER");
  EXPECT_EQ(ExtendedKeyTable[65].Extended, kKeyExtended);
  EXPECT_EQ(ExtendedKeyTable[65].HIDCode, -1);
  for (int i = 0; i < kKeyTableSize; ++i) {
    EXPECT_EQ(PlainKeyTable[i].VKCode, i);
    EXPECT_EQ(ExtendedKeyTable[i].VKCode, i);
  }
}

TEST(KeyTables, ModifierTextAndBitsAreSeparateSets) {
  EXPECT_EQ(ModifierToText(15), "Alt+Ctrl+Shift+WIN+");
  EXPECT_EQ(ModifierToText(0), "");
  EXPECT_EQ(ModifierToText(6), "Ctrl+Shift+");
  EXPECT_EQ(ModifierToHidModifier(3), 5);
  const struct {
    std::uint8_t combo, hid;
  } bits[] = {{cmAlt, hmAlt}, {cmCtrl, hmCtrl}, {cmShift, hmShift}, {cmWin, hmGui}, {0xF0, 0}, {0xFF, 15}};
  for (const auto& b : bits) EXPECT_EQ(ModifierToHidModifier(b.combo), b.hid) << int(b.combo);
}

TEST(KeyTables, ConsumerAndCombinationLookups) {
  THID_CODE_INFO hid{};
  GetMediaHidCode(0, hid);
  EXPECT_EQ(hid.nKeyValue1, 205);
  GetMediaHidCode(7, hid);
  EXPECT_EQ(hid.nKeyValue1, 387);
  EXPECT_EQ(hid.nKeyValue2, 0);
  EXPECT_EQ(hid.nModifier, 0);
  GetBrowserHidCode(6, hid);
  EXPECT_EQ(hid.nKeyValue1, 554);

  hid = {1, 2, 3};
  GetBrowserHidCode(7, hid);  // past the listed rows: a zero entry
  EXPECT_EQ(hid.nKeyValue1, 0);
  EXPECT_EQ(hid.nKeyValue2, 0);
  EXPECT_EQ(hid.nModifier, 0);

  TCOMBOKEYINFO combo{};
  GetSystemComboKey(1, combo);
  EXPECT_EQ(combo.nModifier, cmAlt);
  EXPECT_EQ(combo.nKeyValue1, 115);
  GetBrowserComboKey(3, combo);
  EXPECT_EQ(combo.nModifier, cmCtrl | cmShift);
  EXPECT_EQ(combo.nKeyValue1, 9);
  GetEditComboKey(7, combo);
  EXPECT_EQ(combo.nModifier, cmCtrl);
  EXPECT_EQ(combo.nKeyValue1, 83);
  EXPECT_EQ(combo.ComboKeyText[0], 0);

  TCOMBOKEYINFO kept{};
  kept.nKeyValue1 = 1234;
  GetEditComboKey(50, kept);  // above 49: untouched
  EXPECT_EQ(kept.nKeyValue1, 1234);
  GetEditComboKey(49, kept);
  EXPECT_EQ(kept.nKeyValue1, 0);

  EXPECT_THROW(GetMediaHidCode(-1, hid), ERangeError);
  EXPECT_THROW(GetBrowserComboKey(-5, combo), ERangeError);
}

TEST(KeyTables, MakeRecords) {
  THID_CODE_INFO hid{};
  MakeHidCodeInfo(hmCtrl | hmShift, 84, 0, 166, 1, hid);
  EXPECT_EQ(hid.nModifier, 3);
  EXPECT_EQ(hid.nKeyValue1, 23);
  EXPECT_EQ(hid.nKeyValue2, 548);
  EXPECT_THROW(MakeHidCodeInfo(65536, 0, 0, 0, 0, hid), ERangeError);

  TCOMBOKEYINFO combo;
  std::memset(&combo, 0xAB, sizeof combo);
  MakeComboKeyInfo(cmCtrl, 65, 0, 66, 1, combo);
  EXPECT_EQ(combo.nModifier, 2);
  EXPECT_EQ(combo.nKeyValue1, 65);
  EXPECT_EQ(combo.nKeyValue2, 66);
  EXPECT_EQ(combo.nKey2Extended, 1);
  for (char16_t c : combo.ComboKeyText) EXPECT_EQ(c, 0);
  EXPECT_THROW(MakeComboKeyInfo(0, 70000, 0, 0, 0, combo), ERangeError);
  EXPECT_EQ(combo.nKeyValue1, 65);  // a refused record leaves the output as it was
}

}  // namespace
}  // namespace quorv
