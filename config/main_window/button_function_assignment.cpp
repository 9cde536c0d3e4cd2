/*
 * Turns a menu id chosen in the button or wheel menu into the fields of a TBUTTONFUNCINFO, and
 * turns entries back into captions and counts. Ids are split by decimal place into top, sub and
 * third items. Macro ids are read against the macro store's current set, the same list
 * MacroSubmenuCaptions builds the submenu from. The Assign functions write group, row and menu id
 * but never FunctionCode; SetButtonFunctionCode or SetWheelFunctionCode reads that from the chosen
 * row afterwards. Captions take an entry's stored text first and otherwise fall back on the key
 * tables.
 */
#include "config/main_window/button_function_assignment.h"

#include <set>

#include "config/main_window/button_function_entry.h"
#include "ui/language/translate.h"
#include "core/function_tables.h"
#include "core/key_tables.h"
#include "core/range_error.h"
#include "core/text16.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "platform/utf16.h"

namespace quorv {

// Rows are in menu order, so WheelFunctionIndexOfMenuId returns a position here and
// SetWheelFunctionCode reads the code back from it. The wheel Assign functions write the same
// groups as this last column, but as constants rather than by reading it.
const std::array<TWheelFunctionRow, kWheelFunctionRows> WheelFunctionTable = {{
    {1, "SCROLL UP", 11, 8},
    {2, "SCROLL DOWN", 12, 8},
    {3, "VOLUME UP", 14, 10},
    {4, "VOLUME DOWN", 14, 10},
    {5, "BACKWARD", 4, 8},
    {6, "FORWARD", 5, 8},
    {7, "CLICK", 1, 8},
    {8, "RIGHT CLICK", 2, 8},
    {9, "MIDDLE CLICK", 3, 8},
    {10, "SINGLE KEY", 16, 8},
    {11, "COMBO KEY", 15, 3},
}};

namespace {

// Indexes into the key tables' ready-made entries.
constexpr std::int32_t kFirstEditCombo = 801, kLastEditCombo = 808;
constexpr std::int32_t kFirstSystemCombo = 901, kLastSystemCombo = 906;
constexpr std::int32_t kFirstBrowserUsage = 907, kLastBrowserUsage = 914;
constexpr std::int32_t kFirstMediaUsage = 1001, kLastMediaUsage = 1008;
// Positions in the media usage list, counted from 0. They match what menu items 1005 and 1006
// reach through id - kFirstMediaUsage.
constexpr std::int32_t kMediaVolumeUp = 4, kMediaVolumeDown = 5;

bool Between(std::int32_t id, std::int32_t first, std::int32_t last) { return id >= first && id <= last; }

// An id with no row in the button table comes back from FunctionIndexOfMenuId as the id itself, so
// that value is what gets narrowed to 16 bits and stored as the row.
std::uint16_t RowOf(std::int32_t id) { return CheckedNarrow<std::uint16_t>(FunctionIndexOfMenuId(id), "function row"); }

void SetIdentity(TBUTTONFUNCINFO& entry, std::int32_t id, std::uint8_t group) {
  entry.FunctionGroup = group;
  entry.FunctionIndex = RowOf(id);
  entry.MenuItemID = id;
}

// The consumer usage goes into the device's HID slot as its two bytes, modifier slot 0.
void StoreUsageBytes(THID_CODE_INFO& slot, const THID_CODE_INFO& usage) {
  // The 16-bit usage is split low byte first: 0x1234 gives nKeyValue1 0x34 and nKeyValue2 0x12.
  slot.nKeyValue1 = static_cast<std::uint16_t>(usage.nKeyValue1 & 0xFF);
  slot.nKeyValue2 = static_cast<std::uint16_t>(usage.nKeyValue1 >> 8);
}

QString MacroNameOf(const TMACROKEYINFO& macro) { return QString::fromStdU16String(ReadText16(macro.szMacroName)); }

template <std::size_t N>
QString Text(const char16_t (&field)[N]) {
  return QString::fromStdU16String(ReadText16(field));
}

QString KeyDescription(std::uint16_t key, std::uint16_t extended) {
  return QString::fromStdString(KeyCodeToDescription(key, extended));
}

}  // namespace

std::int32_t FunctionIndexOfMenuId(std::int32_t id) {
  const int row = ButtonFunctionRowOfMenuId(id);
  // A negative row from the table lookup means no match, and the id itself is returned in its
  // place.
  return row >= 0 ? row : id;
}

std::int32_t WheelFunctionIndexOfMenuId(std::int32_t id) {
  // A linear search over the 11 rows: id 10 (SINGLE KEY) gives row 9, and an id in no row comes
  // back unchanged.
  for (int row = 0; row < kWheelFunctionRows; ++row) {
    if (WheelFunctionTable[static_cast<std::size_t>(row)].MenuItemID == id) return row;
  }
  return id;
}

std::int32_t MenuIdOfFunctionIndex(std::int32_t row) {
  if (row < 0 || row >= kButtonFunctionRows) return -1;
  return ButtonFunctionTable[static_cast<std::size_t>(row)].MenuItemID;
}

std::int32_t EntryMenuItemId(const TBUTTONFUNCINFO& entry) {
  // A MenuItemID of 0 counts as unset, so the id is rebuilt from the stored row.
  return entry.MenuItemID != 0 ? entry.MenuItemID : MenuIdOfFunctionIndex(entry.FunctionIndex);
}

TMenuItemPath SplitMenuItemId(std::int64_t id) {
  TMenuItemPath path;
  // Worked cases: 7 gives Top 7; 1102 gives Top 11, Sub 2; 10203 gives Top 1, Sub 2, Third 3.
  // Negative ids and ids above 999999 keep all three at -1.
  if (id < 0 || id > 999999) return path;
  if (id < 100) {
    path.Top = static_cast<std::int32_t>(id);
  } else if (id < 10000) {
    path.Top = static_cast<std::int32_t>(id / 100);
    path.Sub = static_cast<std::int32_t>(id % 100);
  } else {
    path.Top = static_cast<std::int32_t>(id / 10000);
    path.Sub = static_cast<std::int32_t>((id % 10000) / 100);
    path.Third = static_cast<std::int32_t>(id % 100);
  }
  return path;
}

TSelectedMenuItemInfo DecodeMenuItemId(std::int64_t id, const TuiMacroSetClass& store) {
  const TMenuItemPath path = SplitMenuItemId(id);
  TSelectedMenuItemInfo info;
  info.AMenuItemId = static_cast<std::int32_t>(id);
  info.MacroSetIndex = 0;
  // Sub - 2 because sub-item 1 is MACRO MANAGER: 1101 gives -1 and 1102 gives 0. A top-level id,
  // whose Sub is -1, gives -3. MacroSetIndex is always 0.
  info.MacroIndex = path.Sub - 2;
  // For any id outside the MACRO folder both names stay empty, while MacroIndex still holds Sub -
  // 2.
  if (path.Top != kMacroFolderMenuItemId) return info;
  // The submenu lists the current set's macros, so the choice is read from that set too:
  // names taken from any other set would point the button at another macro, or at none.
  info.MacroSetName = store.CurrentMacroSetName();
  if (info.MacroIndex >= 0) {
    const auto& macros = store.CurrentMacroClass().MacroKeyInfoList();
    // The index is checked against both kMacrosPerList and the list's real size before anything is
    // read, so a stale id raises instead of reading past the list.
    CheckedIndex(info.MacroIndex, static_cast<std::size_t>(kMacrosPerList), "macro index");
    const TMACROKEYINFO& macro = macros[CheckedIndex(info.MacroIndex, macros.size(), "macro index")];
    info.MacroName = platform::Utf16ToUtf8(ReadText16(macro.szMacroName));
  }
  return info;
}

std::vector<TMenuItemSpec> ButtonFunctionMenuItems(const std::vector<QString>& macroSubmenu) {
  auto leaf = [](const char* caption) { return TMenuItemSpec{QString::fromLatin1(caption), {}}; };
  auto folder = [&](const char* caption, std::initializer_list<const char*> subs) {
    TMenuItemSpec item{QString::fromLatin1(caption), {}};
    for (const char* sub : subs) item.SubItems.push_back(leaf(sub));
    return item;
  };
  // This order fixes the ids: DISABLE is 16, BASIC's items are 801-808, ADVANCED's are 901-906
  // (combinations) then 907-914 (browser), MEDIA's are 1001-1008, DPI's are 1301-1303, and REPORT
  // RATE's are 1501-1502. These are exactly the ranges AssignPlainButtonFunction tests.
  std::vector<TMenuItemSpec> items{
      leaf("LEFT CLICK"),
      leaf("RIGHT CLICK"),
      leaf("MIDDLE BUTTON"),
      leaf("FORWARD"),
      leaf("BACKWARD"),
      leaf("SINGLE KEY"),
      leaf("COMBO KEY"),
      folder("BASIC", {"CUT", "COPY", "PASTE", "SELECT ALL", "FIND", "NEW", "PRINT", "SAVE"}),
      folder("ADVANCED", {"SWITCH WINDOW", "CLOSE WINDOW", "OPEN EXPLORER", "RUN", "SHOW DESKTOP", "LOCK PC",
                          "BROWSER HOME", "BROWSER BACKWARD", "BROWSER FORWARD", "BROWSER STOP", "BROWSER REFRESH",
                          "BROWSER SEARCH", "BROWSER FAVORITE", "MAIL"}),
      folder("MEDIA", {"PLAY/PAUSE", "STOP", "PREVIOUS TRACK", "NEXT TRACK", "VOLUME UP", "VOLUME DOWN", "MUTE",
                       "MEDIA PLAYER"}),
      leaf("MACRO"),
      leaf("FIRE KEY..."),
      folder("DPI SWITCH", {"DPI SWITCH CYCLE", "DPI +", "DPI -"}),
      leaf("PROFILE SWITCH"),
      folder("REPORT RATE", {"REPORT RATE +", "REPORT RATE -"}),
      leaf("DISABLE"),
  };
  // Top item k sits at index k - 1, so index 10 is MACRO. Its captions arrive already translated.
  for (const QString& caption : macroSubmenu) items[kMacroFolderMenuItemId - 1].SubItems.push_back({caption, {}});
  return items;
}

std::vector<TMenuItemSpec> WheelFunctionMenuItems() {
  std::vector<TMenuItemSpec> items;
  for (const TWheelFunctionRow& row : WheelFunctionTable) items.push_back({QString::fromLatin1(row.Caption), {}});
  return items;
}

namespace {

// "MACRO #n <name>": how a macro is named in its menu row and in its marker's hint alike.
QString MacroCaption(const TMACROKEYINFO& info) {
  // The number is the macro's stored nMacroIndex plus 1, not its place in the list: a macro with
  // index 0 named Macro1 reads "MACRO #1 <Macro1>".
  return Translate(QStringLiteral("MACRO")) + QStringLiteral(" #%1 <%2>").arg(info.nMacroIndex + 1).arg(MacroNameOf(info));
}

}  // namespace

std::vector<QString> MacroSubmenuCaptions(const TuiMacroClass& macros) {
  // MACRO MANAGER comes first, so it takes sub-item 1 (1101) and the macro in list position i
  // takes sub-item i + 2, which is the Sub - 2 that DecodeMenuItemId undoes.
  std::vector<QString> captions{Translate(QStringLiteral("MACRO MANAGER"))};
  for (const TMACROKEYINFO& info : macros.MacroKeyInfoList()) captions.push_back(MacroCaption(info));
  return captions;
}

QString SingleKeyCaption(const TBUTTONFUNCINFO& entry) {
  // The Assign functions clear this text, so captions of captured keys always come from
  // KeyCodeToDescription. Only a stored non-empty text is translated and shown as it is.
  if (const QString text = Text(entry.SingleKey.SingleKeyText); !text.isEmpty()) return Translate(text);
  return KeyDescription(entry.SingleKey.nKeyValue1, entry.SingleKey.nKey1Extended);
}

QString ComboKeyCaption(const TBUTTONFUNCINFO& entry) {
  const TCOMBOKEYINFO& combo = entry.ComboKey;
  if (const QString text = Text(combo.ComboKeyText); !text.isEmpty()) return Translate(text);
  const QString key1 = KeyDescription(combo.nKeyValue1, combo.nKey1Extended);
  const QString key2 = KeyDescription(combo.nKeyValue2, combo.nKey2Extended);
  QString caption;
  // With no first key the caption gets no modifier text. Only the low byte of nModifier is used,
  // and that text is joined to key1 with nothing in between.
  if (!key1.isEmpty())
    caption = QString::fromStdString(ModifierToText(static_cast<std::uint8_t>(combo.nModifier & 0xFF))) + key1;
  if (!key2.isEmpty()) caption += QStringLiteral("+") + key2;
  return caption;
}

QString ShortComboCaption(const QString& caption) {
  // A caption of 13 or more characters becomes its first 9 plus "...", so 12 characters. One of
  // exactly 12 is kept whole.
  return caption.size() > 12 ? caption.left(9) + QStringLiteral("...") : caption;
}

QString MacroHintCaption(const TBUTTONFUNCINFO& entry) { return MacroCaption(entry.MacroKeyInfo); }

QString MacroNumberCaption(const TBUTTONFUNCINFO& entry) {
  return Translate(QStringLiteral("MACRO")) + QStringLiteral(" #%1").arg(entry.MacroKeyInfo.nMacroIndex + 1);
}

QString ButtonHintOf(const TBUTTONFUNCINFO& entry) {
  // Chosen by FunctionCode, so the hint is only right after SetButtonFunctionCode has run on the
  // entry.
  switch (entry.FunctionCode) {
    case kCodeSingleKey: return SingleKeyCaption(entry);
    case kCodeComboKey: return ComboKeyCaption(entry);
    case kCodeMacro: return MacroHintCaption(entry);
    default: return {};
  }
}

int CountClickButtons(const TBUTTONFUNCINFO (&buttons)[kButtonCount]) {
  int count = 0;
  for (const TBUTTONFUNCINFO& entry : buttons)
    if (entry.FunctionGroup == kGroupMouse && entry.FunctionCode == kCodeLeftClick) ++count;
  return count;
}

int CountMacroButtons(const TBUTTONFUNCINFO (&buttons)[kButtonCount]) {
  // Keyed by nMacroIndex alone: two buttons holding the same index count once, even when their set
  // names differ. The result is what kMaxMacroButtons limits.
  std::set<std::uint16_t> macros;
  for (const TBUTTONFUNCINFO& entry : buttons)
    if (entry.FunctionGroup == kGroupMacro) macros.insert(entry.MacroKeyInfo.nMacroIndex);
  return static_cast<int>(macros.size());
}

// Only the fields each branch names are written; the rest of the entry keeps its previous
// contents.
bool AssignPlainButtonFunction(std::int32_t id, int button, TBUTTONFUNCINFO& entry) {
  if (Between(id, 1, 5)) {
    SetIdentity(entry, id, kGroupMouse);
    // The mouse tells the main left button (on buttons 0 and 1) from a left click
    // placed on another button.
    if (id == kLeftClickMenuItemId) entry.FuncParam[0] = (button == 0 || button == 1) ? 0 : 1;
    return true;
  }
  // 14 is PROFILE SWITCH, 1301-1303 are the DPI items and 1501-1502 the report-rate items. They
  // need no data beyond their identity.
  if (id == 14 || Between(id, 1301, 1303) || Between(id, 1501, 1502)) {
    SetIdentity(entry, id, kGroupMouse);
    return true;
  }
  if (id == kDisableMenuItemId) {
    SetIdentity(entry, id, kGroupHidUsage);
    entry.HidCode = {};
    return true;
  }
  if (Between(id, kFirstEditCombo, kLastEditCombo) || Between(id, kFirstSystemCombo, kLastSystemCombo)) {
    // The offset picks the ready-made entry: 803 (PASTE) gives edit combination 2, and 905 gives
    // system combination 4.
    if (id <= kLastEditCombo)
      GetEditComboKey(id - kFirstEditCombo, entry.ComboKey);
    else
      GetSystemComboKey(id - kFirstSystemCombo, entry.ComboKey);
    SetIdentity(entry, id, kGroupComboKey);
    return true;
  }
  if (Between(id, kFirstBrowserUsage, kLastBrowserUsage) || Between(id, kFirstMediaUsage, kLastMediaUsage)) {
    THID_CODE_INFO usage{};
    if (id <= kLastBrowserUsage)
      GetBrowserHidCode(id - kFirstBrowserUsage, usage);
    else
      GetMediaHidCode(id - kFirstMediaUsage, usage);
    // Only the two key bytes come from the usage, and the modifier slot is set to 0 right after.
    StoreUsageBytes(entry.HidCode, usage);
    entry.HidCode.nModifier = 0;
    SetIdentity(entry, id, kGroupHidUsage);
    return true;
  }
  return false;
}

void AssignSingleKey(TBUTTONFUNCINFO& entry, TSINGLEKEYINFO key) {
  // The key arrives by value, so clearing its text leaves the caller's copy as it was.
  WriteText16(key.SingleKeyText, u"");
  entry.SingleKey = key;
  SetIdentity(entry, kSingleKeyMenuItemId, kGroupSingleKey);
}

void AssignComboKey(TBUTTONFUNCINFO& entry, TCOMBOKEYINFO combo) {
  WriteText16(combo.ComboKeyText, u"");
  entry.ComboKey = combo;
  SetIdentity(entry, kComboKeyMenuItemId, kGroupComboKey);
}

void AssignFireKey(TBUTTONFUNCINFO& entry, const TADVANCEDFIREKEYINFO& fireKey) {
  SetIdentity(entry, kFireKeyMenuItemId, kGroupFireKey);
  entry.FireKey = fireKey;
}

void AssignMacro(TBUTTONFUNCINFO& entry, std::int32_t menuId, std::string_view setName, std::string_view macroName,
                 const TuiMacroClass& macros, std::int32_t macroIndex) {
  // Checked first: a refused index leaves the entry as it was.
  CheckedIndex(macroIndex, static_cast<std::size_t>(kMacrosPerList), "macro index");
  const auto& list = macros.MacroKeyInfoList();
  const TMACROKEYINFO& macro = list[CheckedIndex(macroIndex, list.size(), "macro index")];
  entry.MenuItemID = menuId;
  // The row is always the MACRO folder's, whatever menuId says, so SetButtonFunctionCode gives
  // every macro the same code.
  entry.FunctionIndex = RowOf(kMacroFolderMenuItemId);
  entry.FunctionGroup = kGroupMacro;
  WriteText16Full(entry.MacroSetName, platform::Utf8ToUtf16(setName));
  // The name field holds only 31 units. The full name also arrives in MacroKeyInfo.szMacroName on
  // the next line, which is where a longer name can be recovered.
  WriteText16Full(entry.MacroName, platform::Utf8ToUtf16(macroName));
  entry.MacroKeyInfo = macro;
  // The index used to pick the macro overrides whatever index the stored copy carried, so captions
  // number it by that position.
  entry.MacroKeyInfo.nMacroIndex = static_cast<std::uint16_t>(macroIndex);
}

void SetButtonFunctionCode(TBUTTONFUNCINFO& entry) {
  // CheckedIndex raises an error for a row past the table, such as an id stored in place of a
  // missing row.
  const std::size_t row = CheckedIndex(entry.FunctionIndex, ButtonFunctionTable.size(), "function row");
  entry.FunctionCode = ButtonFunctionTable[row].FunctionCode;
}

bool AssignPlainWheelFunction(std::int32_t id, TBUTTONFUNCINFO& entry) {
  // Ids 1, 2 and 5-9 land on rows 0, 1 and 4-8. Ids 10 and 11 return false and go through
  // AssignWheelSingleKey or AssignWheelComboKey instead.
  if (Between(id, 1, 2) || Between(id, 5, 9)) {
    entry.FunctionIndex = static_cast<std::uint16_t>(WheelFunctionIndexOfMenuId(id));
    entry.FunctionGroup = kGroupSingleKey;
    entry.MenuItemID = id;
    return true;
  }
  if (id == 3 || id == 4) {
    THID_CODE_INFO usage{};
    GetMediaHidCode(id == 3 ? kMediaVolumeUp : kMediaVolumeDown, usage);
    StoreUsageBytes(entry.HidCode, usage);  // the modifier slot keeps what it held
    entry.FunctionIndex = static_cast<std::uint16_t>(WheelFunctionIndexOfMenuId(id));
    entry.FunctionGroup = kGroupHidUsage;
    entry.MenuItemID = id;
    return true;
  }
  return false;
}

// The wheel's key functions take the wheel table's own rows: the button table's rows of
// "SINGLE KEY" and "COMBO KEY" (5 and 6) are "FORWARD" and "CLICK" in the wheel table.
void AssignWheelSingleKey(TBUTTONFUNCINFO& entry, TSINGLEKEYINFO key) {
  WriteText16(key.SingleKeyText, u"");
  entry.SingleKey = key;
  // Row 9 here. For the combination below it is row 10.
  entry.FunctionIndex = static_cast<std::uint16_t>(WheelFunctionIndexOfMenuId(kWheelSingleKeyMenuItemId));
  entry.FunctionGroup = kGroupSingleKey;
  entry.MenuItemID = kWheelSingleKeyMenuItemId;
}

void AssignWheelComboKey(TBUTTONFUNCINFO& entry, TCOMBOKEYINFO combo) {
  WriteText16(combo.ComboKeyText, u"");
  entry.ComboKey = combo;
  entry.FunctionIndex = static_cast<std::uint16_t>(WheelFunctionIndexOfMenuId(kWheelComboKeyMenuItemId));
  entry.FunctionGroup = kGroupComboKey;
  entry.MenuItemID = kWheelComboKeyMenuItemId;
}

void SetWheelFunctionCode(TBUTTONFUNCINFO& entry) {
  // The wheel table's size bounds the row, so a row taken from the button table above 10 raises an
  // error here.
  const std::size_t row = CheckedIndex(entry.FunctionIndex, WheelFunctionTable.size(), "wheel function row");
  entry.FunctionCode = WheelFunctionTable[row].FunctionCode;
}

}  // namespace quorv
