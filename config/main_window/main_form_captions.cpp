// The captions of the button markers: what each button of the current profile does, in
// the words of the button-function menu's items (the MACRO submenu included, so the
// submenu is rebuilt before the captions are read).
#include <algorithm>

#include "config/main_window/button_function_assignment.h"
#include "ui/controls/skin_button.h"
#include "config/main_window/main_form.h"
#include "config/menus/ui_menu_ex.h"
#include "ui/language/translate.h"
#include "core/range_error.h"
#include "core/tdm.h"

namespace quorv {
namespace {

// The caption of the menu's item with that id, found by the id scheme; empty when the
// menu has no such item.
QString MenuItemCaption(TuiMenuEx& menu, std::int64_t id) {
  const TMenuItemPath path = SplitMenuItemId(id);
  TuiMenuItemsEx* level = &menu.Items();
  TuiMenuItemEx* item = nullptr;
  for (const std::int32_t n : {path.Top, path.Sub, path.Third}) {
    if (n < 0) break;
    if (n < 1 || n > level->Count()) return {};
    item = &level->GetItem(n - 1);
    level = &item->SubItems();
  }
  return item ? item->Caption : QString();
}

}  // namespace

void TQUORVCFGMAIN::RefreshButtonCaptions() {
  RebuildMacroMenu();
  const TMOUSECONFIGINFO& config = FDM.FCurrentProfileInfo.ConfigInfo;
  // The window has seven markers: a damaged count shows what they can show, and Apply
  // refuses such a profile with its range error instead of the window never opening.
  const int shown = std::clamp<int>(config.ButtonCount, 0, kButtonCount);
  for (int i = 0; i < shown; ++i) RefreshButtonCaption(i, EntryMenuItemId(config.ButtonFuncInfo[i]));
  for (int j = 0; j < kWheelMarkerCount; ++j) RefreshWheelCaption(j, EntryMenuItemId(config.VWheelButtonFuncInfo[j]));
}

void TQUORVCFGMAIN::RefreshButtonCaption(int button, std::int32_t id) {
  const TBUTTONFUNCINFO& entry = At(FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo, button, "button");
  QString caption;
  if (const QString item = MenuItemCaption(*UIMENUEX1, id); !item.isEmpty()) caption = Translate(item);
  if (id == kSingleKeyMenuItemId) {
    if (const QString text = SingleKeyCaption(entry); !text.isEmpty()) caption = text;
  } else if (id == kComboKeyMenuItemId) {
    if (const QString text = ComboKeyCaption(entry); !text.isEmpty()) caption = ShortComboCaption(text);
  } else if (id == kMacroFolderMenuItemId) {
    caption = MacroNumberCaption(entry);
  }
  TSkinButton* marker = FConfigButtonSet[CheckedIndex(button, FConfigButtonSet.size(), "button")];
  if (!marker) return;
  marker->setText(caption);
  // The hint is what a screen reader tells of the marker besides its caption: it follows
  // the function now, not only at the next time the pointer enters the marker.
  SetButtonHint(button);
}

void TQUORVCFGMAIN::RefreshWheelCaption(int wheel, std::int32_t id) {
  const TBUTTONFUNCINFO& entry = At(FDM.FCurrentProfileInfo.ConfigInfo.VWheelButtonFuncInfo, wheel, "wheel");
  QString caption;
  if (const QString item = MenuItemCaption(*uiMenuEx2, id); !item.isEmpty()) caption = Translate(item);
  if (id == kWheelSingleKeyMenuItemId) {
    if (const QString text = SingleKeyCaption(entry); !text.isEmpty()) caption = text;
  } else if (id == kWheelComboKeyMenuItemId) {
    if (const QString text = ComboKeyCaption(entry); !text.isEmpty()) caption = text;
  }
  TSkinButton* marker = FWheelConfigButtonSet[CheckedIndex(wheel, FWheelConfigButtonSet.size(), "wheel")];
  if (marker) marker->setText(caption);
}

}  // namespace quorv
