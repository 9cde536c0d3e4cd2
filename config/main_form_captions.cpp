// The captions of the button markers: what each button of the current profile does, in
// the words of the button-function menu.
#include "config/controls/skin_button.h"
#include "config/main_form.h"
#include "config/translate.h"
#include "core/function_tables.h"
#include "core/key_tables.h"
#include "core/range_error.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"

namespace quorv {
namespace {

// The folders of the button-function menu, which assign nothing themselves.
QString FolderCaption(std::int32_t id) {
  // Ids 8 to 10 are the menu's folders. Any other id gets an empty caption, which callers test
  // for.
  switch (id) {
    case 8: return QStringLiteral("BASIC");
    case 9: return QStringLiteral("ADVANCED");
    case 10: return QStringLiteral("MEDIA");
    default: return {};
  }
}

// The items of the wheel-function menu, by id 1..11.
QString WheelMenuCaption(std::int32_t id) {
  static const char* const captions[] = {"SCROLL UP",  "SCROLL DOWN",  "VOLUME UP",  "VOLUME DOWN",
                                         "BACKWARD",   "FORWARD",      "CLICK",      "RIGHT CLICK",
                                         "MIDDLE CLICK", "SINGLE KEY", "COMBO KEY"};
  // The id is 1-based: 7 gives captions[6], "CLICK". 0 or 12 give an empty caption.
  if (id < 1 || id > 11) return {};
  return Translate(QString::fromLatin1(captions[id - 1]));
}

QString Text31(const char16_t (&field)[31]) { return QString::fromStdU16String(ReadText16(field)); }

QString SingleKeyCaption(const TBUTTONFUNCINFO& entry) {
  const QString text = Text31(entry.SingleKey.SingleKeyText);
  if (!text.isEmpty()) return Translate(text);
  // A stored caption wins and is translated. Otherwise the caption is the description of the key
  // code and its extended flag.
  return QString::fromStdString(KeyCodeToDescription(entry.SingleKey.nKeyValue1, entry.SingleKey.nKey1Extended));
}

QString ComboKeyCaption(const TBUTTONFUNCINFO& entry) {
  const QString text = Text31(entry.ComboKey.ComboKeyText);
  if (!text.isEmpty()) return Translate(text);
  const TCOMBOKEYINFO& combo = entry.ComboKey;
  const QString key1 = QString::fromStdString(KeyCodeToDescription(combo.nKeyValue1, combo.nKey1Extended));
  const QString key2 = QString::fromStdString(KeyCodeToDescription(combo.nKeyValue2, combo.nKey2Extended));
  QString caption;
  if (!key1.isEmpty())
    caption = QString::fromStdString(ModifierToText(static_cast<std::uint8_t>(combo.nModifier & 0xFF))) + key1;
  // key2 is added even when key1 is empty, which gives a caption that starts with "+".
  if (!key2.isEmpty()) caption += QStringLiteral("+") + key2;
  return caption;
}

std::int32_t MenuIdOfFunctionIndex(std::int32_t row) {
  if (row < 0 || row >= kButtonFunctionRows) return -1;
  return ButtonFunctionTable[static_cast<std::size_t>(row)].MenuItemID;
}

// MenuItemID 0 stands for unset. The id then comes from the function table row at FunctionIndex,
// or -1 when that row is out of range.
std::int32_t EntryMenuId(const TBUTTONFUNCINFO& entry) {
  return entry.MenuItemID != 0 ? entry.MenuItemID : MenuIdOfFunctionIndex(entry.FunctionIndex);
}

}  // namespace

void TQUORVCFGMAIN::RefreshButtonCaptions() {
  // The macro submenu is rebuilt first (RebuildMacroMenu) once the button-function menu
  // exists; the captions below read the macro store directly.
  const TMOUSECONFIGINFO& config = FDM.FCurrentProfileInfo.ConfigInfo;
  // Buttons are counted by the profile's ButtonCount, and wheel markers by the fixed
  // kWheelMarkerCount.
  for (int i = 0; i < config.ButtonCount; ++i) RefreshButtonCaption(i, EntryMenuId(At(config.ButtonFuncInfo, i, "button")));
  for (int j = 0; j < kWheelMarkerCount; ++j) RefreshWheelCaption(j, EntryMenuId(config.VWheelButtonFuncInfo[j]));
}

void TQUORVCFGMAIN::RefreshButtonCaption(int button, std::int32_t id) {
  const TBUTTONFUNCINFO& entry = At(FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo, button, "button");
  QString caption;
  // The first match wins: a function table row, then a folder, then the manager item 1101, then a
  // macro submenu item.
  if (const int row = ButtonFunctionRowOfMenuId(id); row >= 0) {
    caption = Translate(QString::fromLatin1(ButtonFunctionTable[static_cast<std::size_t>(row)].Caption));
  } else if (!FolderCaption(id).isEmpty()) {
    caption = Translate(FolderCaption(id));
  } else if (id == 1101) {
    caption = Translate(QStringLiteral("MACRO MANAGER"));
  } else if (id >= 1102 && id < 1200 && FMacroSetClass) {
    // A macro of the submenu: "MACRO #n <name>" of the store's current macro class.
    const auto& macros = FMacroSetClass->CurrentMacroClass().MacroKeyInfoList();
    // Submenu ids start at 1102, so 1104 names the third macro of the current class. An id past
    // the list leaves the caption empty.
    const std::size_t k = static_cast<std::size_t>(id - 1102);
    if (k < macros.size()) {
      caption = Translate(QStringLiteral("MACRO")) + QStringLiteral(" #%1 <%2>")
                                                         .arg(macros[k].nMacroIndex + 1)
                                                         .arg(QString::fromStdU16String(ReadText16(macros[k].szMacroName)));
    }
  }
  // Ids 6, 7 and 11 replace the menu caption with what the entry itself holds. For 6 and 7 this
  // happens only when the key text is not empty.
  if (id == 6) {
    if (const QString text = SingleKeyCaption(entry); !text.isEmpty()) caption = text;
  } else if (id == 7) {
    if (const QString text = ComboKeyCaption(entry); !text.isEmpty())
      caption = text.size() > 12 ? text.left(9) + QStringLiteral("...") : text;
  } else if (id == 11) {
    caption = Translate(QStringLiteral("MACRO")) + QStringLiteral(" #%1").arg(entry.MacroKeyInfo.nMacroIndex + 1);
  }
  // A null marker for a checked index is skipped without error.
  TSkinButton* marker = FConfigButtonSet[CheckedIndex(button, FConfigButtonSet.size(), "button")];
  if (marker) marker->setText(caption);
}

void TQUORVCFGMAIN::RefreshWheelCaption(int wheel, std::int32_t id) {
  const TBUTTONFUNCINFO& entry = At(FDM.FCurrentProfileInfo.ConfigInfo.VWheelButtonFuncInfo, wheel, "wheel");
  QString caption = WheelMenuCaption(id);
  // Wheel ids 10 and 11 are the single and combo key items. Unlike button captions, combo captions
  // here are not shortened.
  if (id == 10) {
    if (const QString text = SingleKeyCaption(entry); !text.isEmpty()) caption = text;
  } else if (id == 11) {
    if (const QString text = ComboKeyCaption(entry); !text.isEmpty()) caption = text;
  }
  TSkinButton* marker = FWheelConfigButtonSet[CheckedIndex(wheel, FWheelConfigButtonSet.size(), "wheel")];
  if (marker) marker->setText(caption);
}

}  // namespace quorv
