/*
 * Builds two 300-entry virtual-key tables at compile time, one for the plain form of each key and
 * one for its extended form, and answers lookups of a key's HID usage and displayed name from
 * them. DefaultTable fills every code with an undefined entry, and the Build functions then
 * overwrite the codes they know, using listed rows and generated digit, letter, keypad and
 * function-key rows. SelectEntry is the single place where a code and an extended flag choose
 * between the two tables; HidCodeOf, KeyCodeToDescription and the consumer-key rows all go through
 * it. The 50-entry menu tables are filled from short row lists by Listed, and the Get functions
 * copy one entry out through CopyEntry. Caller values bound for 16-bit record fields pass through
 * Word's checked narrowing.
 */
#include "core/key_tables.h"

#include "core/range_error.h"

namespace quorv {
namespace {

// ---- compile-time text helpers -------------------------------------------------------

constexpr TKeyText Concat(std::string_view a, std::string_view b) {
  // Sized like TKeyText's buffer, and copying stops one short of it, so at most 23 characters are
  // kept and a terminator always fits.
  char joined[sizeof(TKeyText::Chars)] = {};
  std::size_t n = 0;
  for (char c : a) if (n + 1 < sizeof joined) joined[n++] = c;
  for (char c : b) if (n + 1 < sizeof joined) joined[n++] = c;
  return TKeyText(std::string_view(joined, n));
}

// Maps 0..15 to '0'..'9' and then 'A'..'F'; for example, 11 gives 'B'.
constexpr char HexDigit(int v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

// `digits` upper-case hexadecimal digits of `value`.
constexpr TKeyText Hex(int value, int digits) {
  char text[4] = {};
  // Fills the digits from the right, taking the low four bits at each step, so at most four digits
  // fit. For example, Hex(299, 3) gives "12B" and Hex(5, 2) gives "05".
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = HexDigit(value & 0xF);
  return TKeyText(std::string_view(text, static_cast<std::size_t>(digits)));
}

constexpr TKeyText Decimal(int value) {
  char text[4] = {};
  // One digit below 10, two otherwise; callers pass only 0 to 24. For example, Decimal(24) writes
  // '4' and then '2' from the right, giving "24".
  int n = value >= 10 ? 2 : 1;
  for (int i = n - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  return TKeyText(std::string_view(text, static_cast<std::size_t>(n)));
}

// ---- the rows of the plain table -----------------------------------------------------

struct KeyRow {
  // hid is the HID usage or -1 for none. The last two fields default to the plain flag and scan
  // code 0, so most rows omit them.
  int code;
  std::string_view name;
  int hid;
  std::string_view description;
  int extended = kKeyPlain;
  int scan = 0;
};

// Each row overwrites the default entry at its code in the plain table. These codes, the undefined
// list and the generated digit, letter, keypad and function-key ranges never overlap, so the order
// of the Put calls decides no entry.
constexpr KeyRow kPlainRows[] = {
    {0, "VK_NULL", -1, ""},
    {1, "VK_LBUTTON", -1, "Mouse Left Click"},
    {2, "VK_RBUTTON", -1, "Mouse Right Click"},
    {3, "VK_CANCEL", -1, "Control Break"},
    {4, "VK_MBUTTON", -1, "Mouse Middle Click"},
    {8, "VK_BACK", 42, "BACKSPACE"},
    {9, "VK_TAB", 43, "TAB"},
    {12, "VK_CLEAR", 156, "CLEAR"},
    {13, "VK_RETURN", 40, "ENTER"},
    {16, "VK_SHIFT", -1, "SHIFT"},
    {17, "VK_CONTROL", -1, "CTRL"},
    {18, "VK_MENU", -1, "ALT"},
    {19, "VK_PAUSE", 72, "PAUSE"},
    {20, "VK_CAPITAL", 57, "CAPS LOCK"},
    {27, "VK_ESCAPE", 41, "ESC"},
    {32, "VK_SPACE", 44, "SPACEBAR"},
    // Without the extended flag these are the keypad's navigation keys, hence keypad usages.
    {33, "VK_PRIOR", 97, "PAGE UP"},
    {34, "VK_NEXT", 91, "PAGE DOWN"},
    {35, "VK_END", 89, "END"},
    {36, "VK_HOME", 95, "HOME"},
    {37, "VK_LEFT", 92, "LEFT ARROW"},
    {38, "VK_UP", 96, "UP ARROW"},
    {39, "VK_RIGHT", 94, "RIGHT ARROW"},
    {40, "VK_DOWN", 90, "DOWN ARROW"},
    {41, "VK_SELECT", -1, "SELECT"},
    {42, "VK_PRINT", -1, "PRINT"},
    {43, "VK_EXECUTE", -1, "EXECUTE"},
    {44, "VK_SNAPSHOT", 70, "PRINT SCREEN", kKeyExtended},
    {45, "VK_NUMPAD0_INSERT", 98, "Keypad 0 Insert"},
    {46, "VK_DELETE", 99, "Keypad DEL"},
    {47, "VK_HELP", -1, "HELP"},
    {91, "VK_LWIN", 227, "L WIN", kKeyExtended},
    {92, "VK_RWIN", 231, "R WIN", kKeyExtended},
    {93, "VK_APP", 101, "APP", kKeyExtended},
    {106, "VK_MULTIPLY", 85, "*"},
    {107, "VK_ADD", 87, "+"},
    {108, "VK_SEPARATOR", 151, "Separator"},
    {109, "VK_SUBTRACT", 86, "-"},
    // The keypad's decimal key has always been shown as "+"; kept so the menus read as before.
    {110, "VK_DECIMAL", 99, "+"},
    {111, "VK_DIVIDE", 84, "/", kKeyExtended},
    {144, "VK_NUMLOCK", 83, "NUM LOCK", kKeyExtended},
    {145, "VK_SCROLL", 71, "Scroll Lock"},
    {160, "VK_LSHIFT", 225, "L SHIFT"},
    {161, "VK_RSHIFT", 229, "R SHIFT", kKeyExtended},
    {162, "VK_LCONTROL", 224, "L CTRL"},
    {163, "VK_RCONTROL", 228, "R CTRL", kKeyExtended},
    {164, "VK_LMENU", 226, "L ALT"},
    {165, "VK_RMENU", 230, "R ALT", kKeyExtended},
    // Consumer-page usages from here to 183; most do not fit a byte.
    {166, "VK_BROWSER_BACK", 548, "BROWSER_BACK", kKeyExtended},
    {167, "VK_BROWSER_FORWARD", 549, "BROWSER_FORWARD", kKeyExtended},
    {168, "VK_BROWSER_REFRESH", 551, "BROWSER_REFRESH", kKeyExtended},
    {169, "VK_BROWSER_STOP", 550, "BROWSER_STOP", kKeyExtended},
    {170, "VK_BROWSER_SEARCH", 545, "BROWSER_SEARCH", kKeyExtended},
    {171, "VK_BROWSER_FAVORITES", 554, "BROWSER_FAVORITES", kKeyExtended},
    {172, "VK_BROWSER_HOME", 547, "BROWSER_HOME", kKeyExtended},
    {173, "VK_VOLUME_MUTE", 226, "VOLUME_MUTE", kKeyExtended},
    {174, "VK_VOLUME_DOWN", 234, "VOLUME_DOWN", kKeyExtended},
    {175, "VK_VOLUME_UP", 233, "VOLUME_UP", kKeyExtended},
    {176, "VK_MEDIA_NEXT_TRACK", 181, "MEDIA_NEXT_TRACK", kKeyExtended},
    {177, "VK_MEDIA_PREV_TRACK", 182, "MEDIA_PREV_TRACK", kKeyExtended},
    {178, "VK_MEDIA_STOP", 183, "MEDIA_STOP", kKeyExtended},
    {179, "VK_MEDIA_PLAY_PAUSE", 205, "MEDIA_PLAY_PAUSE", kKeyExtended},
    {180, "VK_LAUNCH_MAIL", 394, "LAUNCH_MAIL", kKeyExtended},
    {181, "VK_LAUNCH_MEDIA_SELECT", 387, "LAUNCH_MEDIA_SELECT", kKeyExtended},
    {182, "VK_LAUNCH_APP1", 404, "LAUNCH_APP1", kKeyExtended},
    {183, "VK_LAUNCH_APP2", 402, "LAUNCH_APP2", kKeyExtended},
    {186, "VK_OEM_1", 51, ";:", kKeyPlain, 39},
    {187, "VK_OEM_PLUS", 46, "=", kKeyPlain, 13},
    {188, "VK_OEM_COMMA", 54, ",<", kKeyPlain, 51},
    {189, "VK_OEM_MINUS", 45, "-_", kKeyPlain, 12},
    {190, "VK_OEM_PERIOD", 55, ".", kKeyPlain, 52},
    {191, "VK_OEM_2", 56, "/?", kKeyPlain, 53},
    {192, "VK_OEM_3", 53, "~`", kKeyPlain, 41},
    {219, "VK_OEM_4", 47, "[{", kKeyPlain, 26},
    {220, "VK_OEM_5", 49, "\\|", kKeyPlain, 43},
    {221, "VK_OEM_6", 48, "]}", kKeyPlain, 27},
    {222, "VK_OEM_7", 52, "'\"", kKeyPlain, 40},
    {223, "VK_OEM_8", -1, "None"},
    {224, "VK_UNDEFINED_E0", -1, "Undefined"},
    {225, "VK_OEM_AX", -1, "AX"},
    {226, "VK_OEM_102", 100, "Europe 2 (Note 2)", kKeyPlain, 86},
};

// Codes that Windows leaves unassigned or reserved; they are listed so the menus say
// "Undefined" instead of a bare number.
constexpr int kUndefinedCodes[] = {5,   6,   7,   10,  11,  14,  15,  21,  22,  23,  24,  25,  26,  28,  29,  30,
                                   31,  58,  59,  60,  61,  62,  63,  64,  94,  95,  136, 137, 138, 139, 140, 141,
                                   142, 143, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159};
// Guards the list's length; a code added or dropped here changes which entries read "Undefined"
// rather than the generated UNDEFINED_ text.
static_assert(std::size(kUndefinedCodes) == 48);

// Only keys whose extended form differs get a row here; every other code of the extended table
// keeps its undefined default with HID -1.
constexpr KeyRow kExtendedRows[] = {
    {13, "VK_RETURN", 88, "ENTER", kKeyExtended},
    {33, "VK_PRIOR", 75, "PAGE UP", kKeyExtended},
    {34, "VK_NEXT", 78, "PAGE DOWN", kKeyExtended},
    {35, "VK_END", 77, "END", kKeyExtended},
    {36, "VK_HOME", 74, "HOME", kKeyExtended},
    {37, "VK_LEFT", 80, "LEFT ARROW", kKeyExtended},
    {38, "VK_UP", 82, "UP ARROW", kKeyExtended},
    {39, "VK_RIGHT", 79, "RIGHT ARROW", kKeyExtended},
    {40, "VK_DOWN", 81, "DOWN ARROW", kKeyExtended},
    {45, "VK_INSERT", 73, "INS", kKeyExtended},
    {46, "VK_DELETE", 76, "DEL", kKeyExtended},
    // The power key carries the delete key's usage and text.
    {255, "VK_POWER", 76, "DEL", kKeyExtended, 94},
};

// ---- building the tables at compile time ---------------------------------------------

constexpr void Put(TKeyboardInfoTables& table, const KeyRow& row) {
  // Writes the row at the index of its own code, replacing what stood there, so every row's code
  // must lie in 0..299. The row's scan goes to ScanCode and its hid to HIDCode.
  table[static_cast<std::size_t>(row.code)] =
      TKeyboardInfoTable{TKeyText(row.name), row.code, row.scan, row.extended, row.hid, TKeyText(row.description)};
}

constexpr TKeyboardInfoTables DefaultTable(std::int32_t extended) {
  // All 300 codes start as undefined entries with no usage, scan code 0 and the given flag, named
  // by three hex digits. For example, code 250 becomes "VK_UNDEFINED_0FA" with the text
  // "UNDEFINED_0FA".
  TKeyboardInfoTables table{};
  for (int i = 0; i < kKeyTableSize; ++i) {
    table[static_cast<std::size_t>(i)] = TKeyboardInfoTable{Concat("VK_UNDEFINED_", Hex(i, 3).View()), i, 0, extended, -1,
                                                            Concat("UNDEFINED_", Hex(i, 3).View())};
  }
  return table;
}

constexpr TKeyboardInfoTables BuildPlainTable() {
  TKeyboardInfoTables table = DefaultTable(kKeyPlain);
  // Listed undefined codes get a two-digit name such as "VK_UNDEFINED_05" and the text
  // "Undefined", unlike the three-digit default names of codes that no list mentions.
  for (int code : kUndefinedCodes) Put(table, {code, Concat("VK_UNDEFINED_", Hex(code, 2).View()).View(), -1, "Undefined"});
  for (const KeyRow& row : kPlainRows) Put(table, row);
  // Digits, letters, keypad digits and function keys follow their usages in order, except
  // the keypad, whose usages start at 0 and then run 1..9.
  Put(table, {48, "VK_0", 39, "0"});
  for (int d = 1; d <= 9; ++d) {
    const TKeyText digit = Decimal(d);
    // Digits 1 to 9 are codes 49..57 with usages 30..38; for example, d = 5 gives code 53, "VK_5"
    // and usage 34.
    Put(table, {48 + d, Concat("VK_", digit.View()).View(), 29 + d, digit.View()});
  }
  for (int l = 0; l < 26; ++l) {
    const char letter[1] = {static_cast<char>('A' + l)};
    const std::string_view text(letter, 1);
    // Letters A to Z are codes 65..90 with usages 4..29; for example, l = 2 gives code 67, "VK_C"
    // and usage 6. The one-character array lives only for this iteration, which is enough because
    // TKeyText copies the characters into the table.
    Put(table, {65 + l, Concat("VK_", text).View(), 4 + l, text});
  }
  constexpr int kKeypadUsages[10] = {98, 89, 90, 91, 92, 93, 94, 95, 96, 97};
  for (int d = 0; d <= 9; ++d) {
    const TKeyText digit = Decimal(d);
    // Keypad digit d is code 96 + d with the usage at index d: NUMPAD0 is code 96 with usage 98,
    // and NUMPAD1 is code 97 with usage 89.
    Put(table, {96 + d, Concat("VK_NUMPAD", digit.View()).View(), kKeypadUsages[d], Concat("NUMPAD ", digit.View()).View()});
  }
  for (int f = 1; f <= 24; ++f) {
    const TKeyText name = Concat("F", Decimal(f).View());
    // F1..F12 are codes 112..123 with usages 58..69, and F13..F24 are codes 124..135 with usages
    // 104..115. For example, f = 13 gives "VK_F13" and 91 + 13 = 104.
    Put(table, {111 + f, Concat("VK_", name.View()).View(), f <= 12 ? 57 + f : 91 + f, name.View()});
  }
  return table;
}

constexpr TKeyboardInfoTables BuildExtendedTable() {
  // The defaults are built with the extended flag, so every code without a row here still reports
  // itself as extended.
  TKeyboardInfoTables table = DefaultTable(kKeyExtended);
  for (const KeyRow& row : kExtendedRows) Put(table, row);
  return table;
}

// The entry that a code and flag select, or nullptr outside 0..299.
constexpr const TKeyboardInfoTable* SelectEntry(const TKeyboardInfoTables& plain, const TKeyboardInfoTables& extended,
                                                std::int64_t keyCode, std::int32_t flag) {
  // Accepts both the stored values 224/225 and the short forms 0/1; any other flag falls through
  // to the extended table at the end.
  if (flag == kKeyPlain) flag = 0;
  if (flag == kKeyExtended) flag = 1;
  if (keyCode < 0 || keyCode >= kKeyTableSize) return nullptr;
  const auto& plainEntry = plain[static_cast<std::size_t>(keyCode)];
  const auto& extendedEntry = extended[static_cast<std::size_t>(keyCode)];
  if (flag == 0) return &plainEntry;
  // A key whose plain entry is already extended (Windows keys, consumer keys, right-hand
  // modifiers) is read from the plain table. Code 91 with 225 therefore gives usage 227, while
  // code 37 with 225 skips its plain entry (usage 92) and gives 80.
  if (flag == 1) return plainEntry.Extended == kKeyExtended ? &plainEntry : &extendedEntry;
  // Reached for any flag other than 0, 1, 224 or 225; for example, code 91 with flag 2 lands on
  // the extended table's undefined default and has no usage.
  return &extendedEntry;
}

}  // namespace

// Defined after the builders and before HidCodeOf, so the consumer rows and static_asserts below
// can run lookups during compilation.
constexpr TKeyboardInfoTables PlainKeyTable = BuildPlainTable();
constexpr TKeyboardInfoTables ExtendedKeyTable = BuildExtendedTable();

namespace {

constexpr std::int32_t HidCodeOf(std::int64_t keyCode, std::int32_t extended) {
  const TKeyboardInfoTable* entry = SelectEntry(PlainKeyTable, ExtendedKeyTable, keyCode, extended);
  // A missing usage (-1) and a code outside 0..299 both come back as 0.
  if (entry == nullptr || entry->HIDCode == -1) return 0;
  return entry->HIDCode;
}

// Consumer keys: (key, extended 1) as the function menus build them.
constexpr THID_CODE_INFO ConsumerKey(int key) {
  // Flag 1 reads the plain entry, because each consumer code from 166 to 183 is flagged extended
  // there; for example, key 179 gives usage 205. The static_asserts below check that the usage
  // lands in nKeyValue1.
  const auto usage = static_cast<std::uint16_t>(HidCodeOf(key, 1));
  return THID_CODE_INFO{usage == 0xFFFF ? std::uint16_t{0} : usage, 0, 0};
}

constexpr TCOMBOKEYINFO Combo(std::uint16_t flags, std::uint16_t key) {
  // The key is a virtual-key code, not a HID usage, and the second key and both extended fields
  // stay zero. For example, Combo(cmCtrl, 88) is Ctrl with code 88, the letter X in the plain
  // table.
  TCOMBOKEYINFO info{};
  info.nModifier = flags;
  info.nKeyValue1 = key;
  return info;
}

using THidCodeTable = std::array<THID_CODE_INFO, kSmallKeyTableSize>;
using TComboKeyTable = std::array<TCOMBOKEYINFO, kSmallKeyTableSize>;

// Copies the N rows to the front of a zero-initialised 50-entry table, so indices N..49 read as
// all-zero entries; N must not exceed 50.
template <typename Table, typename Row, std::size_t N>
constexpr Table Listed(const Row (&rows)[N]) {
  Table table{};
  for (std::size_t i = 0; i < N; ++i) table[i] = rows[i];
  return table;
}

// Media menu order: play/pause (179, usage 205), stop, previous, next, volume up, volume down,
// mute, then media select (181, usage 387).
constexpr THID_CODE_INFO kMediaRows[] = {ConsumerKey(179), ConsumerKey(178), ConsumerKey(177), ConsumerKey(176),
                                         ConsumerKey(175), ConsumerKey(174), ConsumerKey(173), ConsumerKey(181)};
// Browser menu order: home, back, forward, stop, refresh, search, favorites.
constexpr THID_CODE_INFO kBrowserRows[] = {ConsumerKey(172), ConsumerKey(166), ConsumerKey(167), ConsumerKey(169),
                                           ConsumerKey(168), ConsumerKey(170), ConsumerKey(171)};
// Ctrl with X, C, V, A, F, N, P and S, using codes from the letter range 65 + l.
constexpr TCOMBOKEYINFO kEditRows[] = {Combo(cmCtrl, 88), Combo(cmCtrl, 67), Combo(cmCtrl, 86), Combo(cmCtrl, 65),
                                       Combo(cmCtrl, 70), Combo(cmCtrl, 78), Combo(cmCtrl, 80), Combo(cmCtrl, 83)};
// Alt+Tab (9), Alt+F4 (115 = 111 + 4), then Win with E, R, D and L.
constexpr TCOMBOKEYINFO kSystemRows[] = {Combo(cmAlt, 9), Combo(cmAlt, 115), Combo(cmWin, 69),
                                         Combo(cmWin, 82), Combo(cmWin, 68),  Combo(cmWin, 76)};
// Ctrl with W, keypad + (107) and keypad - (109), then Ctrl+Shift+Tab, Ctrl+Tab and Ctrl+T.
constexpr TCOMBOKEYINFO kBrowserComboRows[] = {Combo(cmCtrl, 87),           Combo(cmCtrl, 107), Combo(cmCtrl, 109),
                                               Combo(cmCtrl | cmShift, 9), Combo(cmCtrl, 9),   Combo(cmCtrl, 84)};

constexpr THidCodeTable kMediaHidCodes = Listed<THidCodeTable>(kMediaRows);
constexpr THidCodeTable kBrowserHidCodes = Listed<THidCodeTable>(kBrowserRows);
constexpr TComboKeyTable kEditComboKeys = Listed<TComboKeyTable>(kEditRows);
constexpr TComboKeyTable kSystemComboKeys = Listed<TComboKeyTable>(kSystemRows);
constexpr TComboKeyTable kBrowserComboKeys = Listed<TComboKeyTable>(kBrowserComboRows);

// 205 and 387 are the plain-table usages of codes 179 and 181, so these checks fail to compile if
// the consumer lookup changes.
static_assert(kMediaHidCodes[0].nKeyValue1 == 205 && kMediaHidCodes[7].nKeyValue1 == 387);
// 547 and 554 are the usages of codes 172 and 171.
static_assert(kBrowserHidCodes[0].nKeyValue1 == 547 && kBrowserHidCodes[6].nKeyValue1 == 554);

// For example, GetSystemComboKey(1, out) copies Alt with code 115, index 10 copies an all-zero
// entry, and index 50 leaves out as it was.
template <typename Entry>
void CopyEntry(const std::array<Entry, kSmallKeyTableSize>& table, std::int32_t index, Entry& out) {
  if (index < 0) CheckedIndex(index, table.size(), "key table index");  // raises
  if (index >= kSmallKeyTableSize) return;  // callers rely on the output staying as it was
  out = table[static_cast<std::size_t>(index)];
}

// Narrows to the 16-bit record fields through CheckedNarrow; `what` names the value in the error
// that is reported.
std::uint16_t Word(std::int64_t value, const char* what) { return CheckedNarrow<std::uint16_t>(value, what); }

}  // namespace

// Runs at run time the same lookup that the compile-time rows use.
std::int32_t KeyCodeToHidCode(std::int64_t keyCode, std::int32_t extended) { return HidCodeOf(keyCode, extended); }

std::string KeyCodeToDescription(std::int64_t keyCode, std::int32_t extended) {
  const TKeyboardInfoTable* entry = SelectEntry(PlainKeyTable, ExtendedKeyTable, keyCode, extended);
  // For example, (46, 224) gives "Keypad DEL", (46, 225) gives "DEL", and code 300 gives an empty
  // string.
  return entry == nullptr ? std::string() : std::string(entry->KeyDescription.View());
}

std::string ModifierToText(std::uint8_t comboFlags) {
  // The order Alt, Ctrl, Shift, WIN is fixed by these tests, not by bit value; flags 6 (Ctrl and
  // Shift) give "Ctrl+Shift+", and 0 gives an empty string.
  std::string text;
  if (comboFlags & cmAlt) text += "Alt+";
  if (comboFlags & cmCtrl) text += "Ctrl+";
  if (comboFlags & cmShift) text += "Shift+";
  if (comboFlags & cmWin) text += "WIN+";
  return text;
}

std::uint8_t ModifierToHidModifier(std::uint8_t comboFlags) {
  // Each flag is moved separately because the two sets order the modifiers differently; for
  // example, cmAlt | cmWin = 9 becomes hmAlt | hmGui = 12.
  std::uint8_t bits = 0;
  if (comboFlags & cmAlt) bits |= hmAlt;
  if (comboFlags & cmCtrl) bits |= hmCtrl;
  if (comboFlags & cmShift) bits |= hmShift;
  if (comboFlags & cmWin) bits |= hmGui;
  return bits;
}

void MakeHidCodeInfo(std::int64_t hidModifier, std::int64_t key1, std::int32_t extended1, std::int64_t key2,
                     std::int32_t extended2, THID_CODE_INFO& out) {
  // Narrowed before out is written, so an out-of-range modifier leaves out unchanged. The value is
  // taken as HID bits as it stands; combination flags need ModifierToHidModifier first.
  const std::uint16_t modifier = Word(hidModifier, "HID modifier");
  // A key with no usage, or outside 0..299, gives 0. For example, MakeHidCodeInfo(hmCtrl, 67, 224,
  // 0, 224) stores modifier 1, key 6 (C) and key 0, because code 0 has no usage.
  auto usage = [](std::int64_t key, std::int32_t extended) {
    const auto value = static_cast<std::uint16_t>(KeyCodeToHidCode(key, extended));
    return value == 0xFFFF ? std::uint16_t{0} : value;
  };
  out.nModifier = modifier;
  out.nKeyValue1 = usage(key1, extended1);
  out.nKeyValue2 = usage(key2, extended2);
}

void MakeComboKeyInfo(std::int64_t comboFlags, std::int64_t key1, std::int64_t extended1, std::int64_t key2,
                      std::int64_t extended2, TCOMBOKEYINFO& out) {
  // Built in a local copy and assigned to out only at the end, so a range error on any argument
  // leaves out unchanged; fields not set here stay value-initialised.
  TCOMBOKEYINFO info{};
  info.nModifier = Word(comboFlags, "combination modifier");
  // Keys are stored as virtual-key codes and, unlike in MakeHidCodeInfo, are not turned into
  // usages.
  info.nKeyValue1 = Word(key1, "combination key 1");
  info.nKey1Extended = Word(extended1, "combination key 1 extended flag");
  info.nKeyValue2 = Word(key2, "combination key 2");
  info.nKey2Extended = Word(extended2, "combination key 2 extended flag");
  out = info;
}

// The five getters differ only in the table they hand to CopyEntry.
void GetMediaHidCode(std::int32_t index, THID_CODE_INFO& out) { CopyEntry(kMediaHidCodes, index, out); }
void GetBrowserHidCode(std::int32_t index, THID_CODE_INFO& out) { CopyEntry(kBrowserHidCodes, index, out); }
void GetEditComboKey(std::int32_t index, TCOMBOKEYINFO& out) { CopyEntry(kEditComboKeys, index, out); }
void GetSystemComboKey(std::int32_t index, TCOMBOKEYINFO& out) { CopyEntry(kSystemComboKeys, index, out); }
void GetBrowserComboKey(std::int32_t index, TCOMBOKEYINFO& out) { CopyEntry(kBrowserComboKeys, index, out); }

}  // namespace quorv
