#pragma once
// What the items of the button-function menu (UIMENUEX1) and the wheel-function menu
// (uiMenuEx2) assign to a function entry, without any window: the wheel-function table,
// the menu item id scheme, the menus' contents as data, the captions and hints of the
// markers, and the rules that fill a TBUTTONFUNCINFO for a chosen id.
//
// Menu item ids: top item k (from 1) has the id k, its sub-item j 100 * k + j, a third
// level item m 10000 * k + 100 * j + m. The MACRO folder (11) holds "MACRO MANAGER"
// (1101) and one item per macro of the macro store's current macro class (1102 + index).
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace quorv {

class TuiMacroClass;
class TuiMacroSetClass;

// ---- menu ids the window tells apart
inline constexpr std::int32_t kLeftClickMenuItemId = 1;
inline constexpr std::int32_t kSingleKeyMenuItemId = 6;
inline constexpr std::int32_t kComboKeyMenuItemId = 7;
inline constexpr std::int32_t kMacroFolderMenuItemId = 11;
inline constexpr std::int32_t kFireKeyMenuItemId = 12;
inline constexpr std::int32_t kMacroManagerMenuItemId = 1101;
inline constexpr std::int32_t kFirstMacroItemMenuId = 1102;
inline constexpr std::int32_t kEndMacroItemMenuId = 1200;
inline constexpr std::int32_t kWheelSingleKeyMenuItemId = 10;
inline constexpr std::int32_t kWheelComboKeyMenuItemId = 11;

// Function groups an assignment stores.
inline constexpr std::uint8_t kGroupMouse = 1;
inline constexpr std::uint8_t kGroupComboKey = 3;
inline constexpr std::uint8_t kGroupMacro = 4;
inline constexpr std::uint8_t kGroupSingleKey = 8;
inline constexpr std::uint8_t kGroupHidUsage = 10;
inline constexpr std::uint8_t kGroupFireKey = 13;

// Device function codes the window reads back.
inline constexpr std::int32_t kCodeLeftClick = 1;
inline constexpr std::int32_t kCodeComboKey = 15;
inline constexpr std::int32_t kCodeSingleKey = 16;
inline constexpr std::int32_t kCodeMacro = 17;

// At most this many distinct macros may sit on the buttons: the mouse has room for five.
inline constexpr int kMaxMacroButtons = 5;

// ---- the wheel-function table: the 11 items of uiMenuEx2 in menu order
struct TWheelFunctionRow {
  std::int32_t MenuItemID;
  const char* Caption;
  std::int32_t FunctionCode;
  std::int32_t FunctionGroup;
};
inline constexpr int kWheelFunctionRows = 11;
extern const std::array<TWheelFunctionRow, kWheelFunctionRows> WheelFunctionTable;

// The row of the button-function table whose menu id is `id`, else `id` itself.
std::int32_t FunctionIndexOfMenuId(std::int32_t id);
// The same on the wheel-function table.
std::int32_t WheelFunctionIndexOfMenuId(std::int32_t id);
// The menu id of a row of the button-function table 0..47, else -1.
std::int32_t MenuIdOfFunctionIndex(std::int32_t row);
// The menu id an entry was given: its MenuItemID, or when that is 0 the button table's id
// of its FunctionIndex.
std::int32_t EntryMenuItemId(const TBUTTONFUNCINFO& entry);

// ---- the id scheme
struct TMenuItemPath {
  std::int32_t Top = -1;  // -1: the id names no item
  std::int32_t Sub = -1;  // -1: a top item
  std::int32_t Third = -1;
};
// Top := id below 100, id div 100 up to 9999, id div 10000 up to 999999, else none.
TMenuItemPath SplitMenuItemId(std::int64_t id);

struct TSelectedMenuItemInfo {
  std::string MacroSetName;
  std::string MacroName;
  std::int32_t MacroSetIndex = 0;
  std::int32_t MacroIndex = -1;
  std::int32_t AMenuItemId = 0;
};
// MacroIndex := sub-item - 2. For the MACRO folder the names are those of the macro
// store's current macro set and of its macro MacroIndex, the very list the MACRO submenu
// was built from; a MacroIndex past that list raises ERangeError.
TSelectedMenuItemInfo DecodeMenuItemId(std::int64_t id, const TuiMacroSetClass& store);

// ---- the menus' contents as data (captions are source texts, translated when shown,
// except the macro items, which are built translated)
struct TMenuItemSpec {
  QString Caption;
  std::vector<TMenuItemSpec> SubItems;
};
// The 16 top items of UIMENUEX1 with their sub-items; item 11 (MACRO) holds
// `macroSubmenu`.
std::vector<TMenuItemSpec> ButtonFunctionMenuItems(const std::vector<QString>& macroSubmenu = {});
// The 11 items of uiMenuEx2.
std::vector<TMenuItemSpec> WheelFunctionMenuItems();
// The MACRO submenu: "MACRO MANAGER", then "MACRO #n <name>" for each macro of `macros`.
std::vector<QString> MacroSubmenuCaptions(const TuiMacroClass& macros);

// ---- captions and hints of the markers
QString SingleKeyCaption(const TBUTTONFUNCINFO& entry);
QString ComboKeyCaption(const TBUTTONFUNCINFO& entry);
// A combination caption longer than 12 characters: its first 9 and "...".
QString ShortComboCaption(const QString& caption);
// "MACRO #n <name>" of the assigned macro, as its row in the MACRO submenu names it.
QString MacroHintCaption(const TBUTTONFUNCINFO& entry);
// The key or macro behind a single key (16), combination (15) or macro (17); else empty.
QString ButtonHintOf(const TBUTTONFUNCINFO& entry);
// "MACRO #n" for the MACRO folder's own id.
QString MacroNumberCaption(const TBUTTONFUNCINFO& entry);

// ---- counts over the seven button entries
int CountClickButtons(const TBUTTONFUNCINFO (&buttons)[kButtonCount]);
int CountMacroButtons(const TBUTTONFUNCINFO (&buttons)[kButtonCount]);

// ---- assignment rules
// Writes the function of a menu id that needs no dialog into `entry` (mouse functions,
// DPI, profile and report-rate switches, DISABLE, ready-made combinations, browser and
// media usages) for button `button`; false, entry untouched, for any other id.
bool AssignPlainButtonFunction(std::int32_t id, int button, TBUTTONFUNCINFO& entry);
// The captured key, combination or fire key become the entry's function; their texts are
// cleared, so captions come from the key tables.
void AssignSingleKey(TBUTTONFUNCINFO& entry, TSINGLEKEYINFO key);
void AssignComboKey(TBUTTONFUNCINFO& entry, TCOMBOKEYINFO combo);
void AssignFireKey(TBUTTONFUNCINFO& entry, const TADVANCEDFIREKEYINFO& fireKey);
// The macro `macroIndex` of `macros` (0..29 and inside the list, else ERangeError before
// anything changes) with its set and macro names (cut to 31 units, stored full).
void AssignMacro(TBUTTONFUNCINFO& entry, std::int32_t menuId, std::string_view setName, std::string_view macroName,
                 const TuiMacroClass& macros, std::int32_t macroIndex);
// FunctionCode := the code of row FunctionIndex (ERangeError past the table).
void SetButtonFunctionCode(TBUTTONFUNCINFO& entry);

// The wheel's plain functions (1..9); false, entry untouched, for any other id.
bool AssignPlainWheelFunction(std::int32_t id, TBUTTONFUNCINFO& entry);
void AssignWheelSingleKey(TBUTTONFUNCINFO& entry, TSINGLEKEYINFO key);
void AssignWheelComboKey(TBUTTONFUNCINFO& entry, TCOMBOKEYINFO combo);
void SetWheelFunctionCode(TBUTTONFUNCINFO& entry);

}  // namespace quorv
