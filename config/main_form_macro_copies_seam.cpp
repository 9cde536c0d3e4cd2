// SEAM until the profile page lands on main: the renewal of the buttons' macro copies,
// which belongs to the profile page (main_form_profile_page.cpp on its branch). It is the
// same rule, so the macro assignments work and are tested here; when the profile page is
// merged, this file and the declaration of RefreshMacroAssignments in main_form.h marked
// "SEAM" go, and the profile page's definition takes their place.
#include <string>

#include "config/button_function_assignment.h"
#include "config/button_function_entry.h"
#include "config/main_form.h"
#include "core/tdm.h"
#include "core/text16.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "platform/utf16.h"

namespace quorv {
namespace {

// The entry's name field holds 31 units, written full, so a longer name arrives cut; the
// macro copy in the same entry holds up to 50 units, and when it carries on from the cut
// name, it is the name the button was given.
std::string AssignedMacroName(const TBUTTONFUNCINFO& entry) {
  const std::u16string name = ReadText16(entry.MacroName);
  if (name.size() == std::size(entry.MacroName)) {
    const std::u16string full = ReadText16(entry.MacroKeyInfo.szMacroName);
    if (full.size() > name.size() && full.compare(0, name.size(), name) == 0) return platform::Utf16ToUtf8(full);
  }
  return platform::Utf16ToUtf8(name);
}

void MakeDisabled(TBUTTONFUNCINFO& entry) {
  entry = TBUTTONFUNCINFO{};
  MakeDisabledFunction(entry);
}

}  // namespace

void TQUORVCFGMAIN::RefreshMacroAssignments() {
  for (TBUTTONFUNCINFO& entry : FDM.FCurrentProfileInfo.ConfigInfo.ButtonFuncInfo) {
    if (entry.FunctionGroup != kGroupMacro) continue;
    const std::string set = ReadText(entry.MacroSetName);
    const std::string name = AssignedMacroName(entry);
    if (!FMacroSetClass->MacroSetExist(set)) {
      MakeDisabled(entry);
      continue;
    }
    FMacroSetClass->SwitchToMacroSet(std::string_view(set));
    const TuiMacroClass& macros = FMacroSetClass->CurrentMacroClass();
    const std::int32_t index = macros.IndexOfMacroName(name);
    if (index < 0) {
      MakeDisabled(entry);
      continue;
    }
    entry.MacroKeyInfo = macros.MacroKeyInfoList()[static_cast<std::size_t>(index)];
    entry.MacroKeyInfo.nMacroIndex = static_cast<std::uint16_t>(index);
    // A macro that moved in its list keeps its button; its menu item follows it.
    if (entry.MenuItemID >= kFirstMacroItemMenuId && entry.MenuItemID < kEndMacroItemMenuId)
      entry.MenuItemID = kFirstMacroItemMenuId + index;
  }
}

}  // namespace quorv
