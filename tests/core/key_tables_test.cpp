/*
 * Tests the plain and extended virtual-key tables and the lookups built on them: HID usage and
 * description by key code and flag, modifier text and bits, consumer and combination rows, and the
 * record builders. The largest test rebuilds both tables in this file, starting from default
 * undefined entries and overriding each listed code, then compares every field of every entry. The
 * case table fixes how the flag picks a table, what out-of-range codes return, and that an entry
 * whose HID code is -1 yields usage 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/key_tables.h"
#include "core/range_error.h"

namespace quorv {
namespace {

// One lookup: key code, flag that selects the table, expected HID usage and expected description.
struct KeyCase {
  std::int64_t code;
  std::int32_t flag;
  std::int32_t usage;
  const char* text;
};

TEST(KeyTables, KeyCodeLookups) {
  // The cases show that flags 0 and 224 read the plain table, while 1, 225 and 7 read the extended
  // one. Codes 300 and -1 yield 0 and empty text, yet 299 still reads a default entry
  // ("UNDEFINED_12B"). Entries with HID code -1 give usage 0, as code 65 with flag 1 does.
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
    // Tags every failing expectation with the code and flag, since the loop itself gives no
    // context.
    SCOPED_TRACE(testing::Message() << "code " << c.code << " flag " << c.flag);
    EXPECT_EQ(KeyCodeToHidCode(c.code, c.flag), c.usage);
    EXPECT_EQ(KeyCodeToDescription(c.code, c.flag), c.text);
  }
}

// Spot checks of single fields. Most entries keep ScanCode 0, as VK_A does, and an unlisted
// extended entry is marked extended with HID code -1.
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
  // Each entry's VKCode equals its index in both tables, so a table can be read by code directly.
  for (int i = 0; i < kKeyTableSize; ++i) {
    EXPECT_EQ(PlainKeyTable[i].VKCode, i);
    EXPECT_EQ(ExtendedKeyTable[i].VKCode, i);
  }
}

// ---- every entry of both key tables, against the tables as written out here ----

struct ExpectedKey {
  // The defaults of the fields match an unlisted plain entry: scan 0, plain, HID -1.
  std::string name;
  int scan = 0;
  int extended = kKeyPlain;
  int hid = -1;
  std::string text;
};
using ExpectedTable = std::vector<ExpectedKey>;

// Uppercase hex padded with zeros to `digits`: (184, 3) → "0B8", (5, 2) → "05".
std::string HexText(int value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Every code starts as an undefined entry named with three hex digits, both in the name and in the
// text, under the given extended flag.
ExpectedTable Defaults(int extended) {
  ExpectedTable t(kKeyTableSize);
  for (int i = 0; i < kKeyTableSize; ++i)
    t[i] = {"VK_UNDEFINED_" + HexText(i, 3), 0, extended, -1, "UNDEFINED_" + HexText(i, 3)};
  return t;
}

ExpectedTable ExpectedPlainTable() {
  ExpectedTable t = Defaults(kKeyPlain);
  // The arguments come in a different order from the fields of ExpectedKey (scan last). A later
  // call for a code replaces an earlier one.
  auto set = [&](int code, std::string name, int hid, std::string text, int extended = kKeyPlain, int scan = 0) {
    t[code] = {std::move(name), scan, extended, hid, std::move(text)};
  };
  set(0, "VK_NULL", -1, "");
  set(1, "VK_LBUTTON", -1, "Mouse Left Click");
  set(2, "VK_RBUTTON", -1, "Mouse Right Click");
  set(3, "VK_CANCEL", -1, "Control Break");
  set(4, "VK_MBUTTON", -1, "Mouse Middle Click");
  // These codes take a two-digit hex name and the text "Undefined", unlike the three-digit
  // defaults: 5 → "VK_UNDEFINED_05", while the unlisted 184 stays "VK_UNDEFINED_0B8".
  std::vector<int> undefined = {5, 6, 7, 10, 11, 14, 15, 94, 95};
  for (int c = 21; c <= 26; ++c) undefined.push_back(c);
  for (int c = 28; c <= 31; ++c) undefined.push_back(c);
  for (int c = 58; c <= 64; ++c) undefined.push_back(c);
  for (int c = 136; c <= 143; ++c) undefined.push_back(c);
  for (int c = 146; c <= 159; ++c) undefined.push_back(c);
  for (int c : undefined) set(c, "VK_UNDEFINED_" + HexText(c, 2), -1, "Undefined");
  set(8, "VK_BACK", 42, "BACKSPACE");
  set(9, "VK_TAB", 43, "TAB");
  set(12, "VK_CLEAR", 156, "CLEAR");
  set(13, "VK_RETURN", 40, "ENTER");
  set(16, "VK_SHIFT", -1, "SHIFT");
  set(17, "VK_CONTROL", -1, "CTRL");
  set(18, "VK_MENU", -1, "ALT");
  set(19, "VK_PAUSE", 72, "PAUSE");
  set(20, "VK_CAPITAL", 57, "CAPS LOCK");
  set(27, "VK_ESCAPE", 41, "ESC");
  set(32, "VK_SPACE", 44, "SPACEBAR");
  set(33, "VK_PRIOR", 97, "PAGE UP");
  set(34, "VK_NEXT", 91, "PAGE DOWN");
  set(35, "VK_END", 89, "END");
  set(36, "VK_HOME", 95, "HOME");
  set(37, "VK_LEFT", 92, "LEFT ARROW");
  set(38, "VK_UP", 96, "UP ARROW");
  set(39, "VK_RIGHT", 94, "RIGHT ARROW");
  set(40, "VK_DOWN", 90, "DOWN ARROW");
  set(41, "VK_SELECT", -1, "SELECT");
  set(42, "VK_PRINT", -1, "PRINT");
  set(43, "VK_EXECUTE", -1, "EXECUTE");
  set(47, "VK_HELP", -1, "HELP");
  set(44, "VK_SNAPSHOT", 70, "PRINT SCREEN", kKeyExtended);
  set(45, "VK_NUMPAD0_INSERT", 98, "Keypad 0 Insert");
  set(46, "VK_DELETE", 99, "Keypad DEL");
  set(48, "VK_0", 39, "0");
  // Digits 1–9 are codes 49–57 with usages 30–38, for example 57 → 38.
  for (int i = 1; i <= 9; ++i) set(48 + i, "VK_" + std::to_string(i), 29 + i, std::to_string(i));
  // Letters A–Z are codes 65–90 with usages 4–29.
  for (int i = 0; i < 26; ++i) {
    const std::string letter(1, static_cast<char>('A' + i));
    set(65 + i, "VK_" + letter, 4 + i, letter);
  }
  set(91, "VK_LWIN", 227, "L WIN", kKeyExtended);
  set(92, "VK_RWIN", 231, "R WIN", kKeyExtended);
  set(93, "VK_APP", 101, "APP", kKeyExtended);
  // The keypad usage indexed by digit: NUMPAD0 (96) → 98, then NUMPAD1–NUMPAD9 (97–105) → 89–97.
  const int keypad[] = {98, 89, 90, 91, 92, 93, 94, 95, 96, 97};
  for (int i = 0; i < 10; ++i)
    set(96 + i, "VK_NUMPAD" + std::to_string(i), keypad[i], "NUMPAD " + std::to_string(i));
  set(106, "VK_MULTIPLY", 85, "*");
  set(107, "VK_ADD", 87, "+");
  set(108, "VK_SEPARATOR", 151, "Separator");
  set(109, "VK_SUBTRACT", 86, "-");
  set(110, "VK_DECIMAL", 99, "+");
  set(111, "VK_DIVIDE", 84, "/", kKeyExtended);
  // F1–F12 are codes 112–123 with usages 58–69.
  for (int i = 1; i <= 12; ++i) set(111 + i, "VK_F" + std::to_string(i), 57 + i, "F" + std::to_string(i));
  // F13–F24 are codes 124–135 with usages 104–115.
  for (int i = 13; i <= 24; ++i) set(111 + i, "VK_F" + std::to_string(i), 91 + i, "F" + std::to_string(i));
  set(144, "VK_NUMLOCK", 83, "NUM LOCK", kKeyExtended);
  set(145, "VK_SCROLL", 71, "Scroll Lock");
  set(160, "VK_LSHIFT", 225, "L SHIFT");
  set(161, "VK_RSHIFT", 229, "R SHIFT", kKeyExtended);
  set(162, "VK_LCONTROL", 224, "L CTRL");
  set(163, "VK_RCONTROL", 228, "R CTRL", kKeyExtended);
  set(164, "VK_LMENU", 226, "L ALT");
  set(165, "VK_RMENU", 230, "R ALT", kKeyExtended);
  // The consumer keys fill codes 166–183 in this order, all extended, each named "VK_" plus its
  // text: 166 → BROWSER_BACK (548), 183 → LAUNCH_APP2 (402).
  const struct {
    int hid;
    const char* text;
  } consumer[] = {{548, "BROWSER_BACK"},     {549, "BROWSER_FORWARD"},     {551, "BROWSER_REFRESH"},
                  {550, "BROWSER_STOP"},     {545, "BROWSER_SEARCH"},      {554, "BROWSER_FAVORITES"},
                  {547, "BROWSER_HOME"},     {226, "VOLUME_MUTE"},         {234, "VOLUME_DOWN"},
                  {233, "VOLUME_UP"},        {181, "MEDIA_NEXT_TRACK"},    {182, "MEDIA_PREV_TRACK"},
                  {183, "MEDIA_STOP"},       {205, "MEDIA_PLAY_PAUSE"},    {394, "LAUNCH_MAIL"},
                  {387, "LAUNCH_MEDIA_SELECT"}, {404, "LAUNCH_APP1"},      {402, "LAUNCH_APP2"}};
  for (int i = 0; i < 18; ++i)
    set(166 + i, std::string("VK_") + consumer[i].text, consumer[i].hid, consumer[i].text, kKeyExtended);
  set(186, "VK_OEM_1", 51, ";:", kKeyPlain, 39);
  set(187, "VK_OEM_PLUS", 46, "=", kKeyPlain, 13);
  set(188, "VK_OEM_COMMA", 54, ",<", kKeyPlain, 51);
  set(189, "VK_OEM_MINUS", 45, "-_", kKeyPlain, 12);
  set(190, "VK_OEM_PERIOD", 55, ".", kKeyPlain, 52);
  set(191, "VK_OEM_2", 56, "/?", kKeyPlain, 53);
  set(192, "VK_OEM_3", 53, "~`", kKeyPlain, 41);
  set(219, "VK_OEM_4", 47, "[{", kKeyPlain, 26);
  set(220, "VK_OEM_5", 49, "\\|", kKeyPlain, 43);
  set(221, "VK_OEM_6", 48, "]}", kKeyPlain, 27);
  set(222, "VK_OEM_7", 52, "'\"", kKeyPlain, 40);
  set(223, "VK_OEM_8", -1, "None");
  set(224, "VK_UNDEFINED_E0", -1, "Undefined");
  set(225, "VK_OEM_AX", -1, "AX");
  set(226, "VK_OEM_102", 100, "Europe 2 (Note 2)", kKeyPlain, 86);
  return t;
}

// Only the codes listed below differ from the defaults, and every entry, including the defaults,
// is marked extended. VK_POWER (255) carries the text "DEL", usage 76 and scan 94.
ExpectedTable ExpectedExtendedTable() {
  ExpectedTable t = Defaults(kKeyExtended);
  auto set = [&](int code, std::string name, int hid, std::string text, int scan = 0) {
    t[code] = {std::move(name), scan, kKeyExtended, hid, std::move(text)};
  };
  set(13, "VK_RETURN", 88, "ENTER");
  set(45, "VK_INSERT", 73, "INS");
  set(46, "VK_DELETE", 76, "DEL");
  set(255, "VK_POWER", 76, "DEL", 94);
  set(33, "VK_PRIOR", 75, "PAGE UP");
  set(34, "VK_NEXT", 78, "PAGE DOWN");
  set(35, "VK_END", 77, "END");
  set(36, "VK_HOME", 74, "HOME");
  set(37, "VK_LEFT", 80, "LEFT ARROW");
  set(38, "VK_UP", 82, "UP ARROW");
  set(39, "VK_RIGHT", 79, "RIGHT ARROW");
  set(40, "VK_DOWN", 81, "DOWN ARROW");
  return t;
}

TEST(KeyTables, EveryEntryOfBothTables) {
  const struct {
    const char* table;
    const TKeyboardInfoTables& actual;
    ExpectedTable expected;
  } tables[] = {{"plain", PlainKeyTable, ExpectedPlainTable()}, {"extended", ExtendedKeyTable, ExpectedExtendedTable()}};
  for (const auto& table : tables) {
    for (int i = 0; i < kKeyTableSize; ++i) {
      SCOPED_TRACE(testing::Message() << table.table << " table, code " << i);
      // The table is indexed with size_t, so the int loop counter is cast.
      const TKeyboardInfoTable& entry = table.actual[static_cast<std::size_t>(i)];
      const ExpectedKey& want = table.expected[static_cast<std::size_t>(i)];
      EXPECT_EQ(entry.VKName.View(), want.name);
      EXPECT_EQ(entry.VKCode, i);
      EXPECT_EQ(entry.ScanCode, want.scan);
      EXPECT_EQ(entry.Extended, want.extended);
      EXPECT_EQ(entry.HIDCode, want.hid);
      EXPECT_EQ(entry.KeyDescription.View(), want.text);
    }
  }
}

// The text lists set bits in Alt, Ctrl, Shift, WIN order, each with a trailing '+'. The bit pairs
// below imply the mapping: combo 3 (Alt|Ctrl) → hmAlt|hmCtrl = 5. 0xF0 maps to 0, so high bits are
// dropped.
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

// The row lookups write a whole record, so fields left over from an earlier call are overwritten.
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

  // Non-zero values show that a row past the listed ones clears all three fields.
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
  // The edit combination lookup writes rows 0–49 only; 50 leaves the record as it was, while 49
  // zeroes it.
  GetEditComboKey(50, kept);  // above 49: untouched
  EXPECT_EQ(kept.nKeyValue1, 1234);
  GetEditComboKey(49, kept);
  EXPECT_EQ(kept.nKeyValue1, 0);

  // A negative row raises ERangeError rather than reading before the table.
  EXPECT_THROW(GetMediaHidCode(-1, hid), ERangeError);
  EXPECT_THROW(GetBrowserComboKey(-5, combo), ERangeError);
}

TEST(KeyTables, MakeRecords) {
  THID_CODE_INFO hid{};
  // The key codes go through the tables: 84 plain (T) → 23, 166 extended → 548. The HID modifier
  // is stored as given: hmCtrl|hmShift = 3.
  MakeHidCodeInfo(hmCtrl | hmShift, 84, 0, 166, 1, hid);
  EXPECT_EQ(hid.nModifier, 3);
  EXPECT_EQ(hid.nKeyValue1, 23);
  EXPECT_EQ(hid.nKeyValue2, 548);
  EXPECT_THROW(MakeHidCodeInfo(65536, 0, 0, 0, 0, hid), ERangeError);

  TCOMBOKEYINFO combo;
  // The 0xAB fill shows that the builder clears ComboKeyText too.
  std::memset(&combo, 0xAB, sizeof combo);
  MakeComboKeyInfo(cmCtrl, 65, 0, 66, 1, combo);
  EXPECT_EQ(combo.nModifier, 2);
  EXPECT_EQ(combo.nKeyValue1, 65);
  EXPECT_EQ(combo.nKeyValue2, 66);
  EXPECT_EQ(combo.nKey2Extended, 1);
  for (char16_t c : combo.ComboKeyText) EXPECT_EQ(c, 0);
  // A key code that does not fit the field is refused before anything is written, so the earlier
  // 65 survives.
  EXPECT_THROW(MakeComboKeyInfo(0, 70000, 0, 0, 0, combo), ERangeError);
  EXPECT_EQ(combo.nKeyValue1, 65);  // a refused record leaves the output as it was
}

}  // namespace
}  // namespace quorv
