// The menus of the macro manager: "MOUSE ACTION..." and the two that nothing shows.
#include "ui/event_guard.h"
#include "config/macro_manager/macro_manager_form.h"
#include "ui/controls/skin_button.h"
#include "config/menus/program_menus.h"
#include "config/menus/ui_menu_ex.h"

namespace quorv {

void TFrmMacro::BuildMouseEventMenu() {
  uiMenuMacro = std::make_unique<TuiMenuEx>();
  SetUpMacroManagerMenu(*uiMenuMacro, TMacroManagerMenu::uiMenuMacro);
  uiMenuMacroList = std::make_unique<TuiMenuEx>();
  SetUpMacroManagerMenu(*uiMenuMacroList, TMacroManagerMenu::uiMenuMacroList);
  uiMenuExMouseEvent = std::make_unique<TuiMenuEx>();
  SetUpMacroManagerMenu(*uiMenuExMouseEvent, TMacroManagerMenu::uiMenuExMouseEvent);
  for (const char* caption : {"LEFT BUTTON", "RIGHT BUTTON", "MIDDLE BUTTON"}) {
    uiMenuExMouseEvent->Items().Add(QString::fromLatin1(caption));
  }
  uiMenuExMouseEvent->OnItemsClick = [this](TuiMenuItemEx&, const QString&, std::uint32_t AMenuItemID, void*,
                                            std::int32_t) {
    RunGuarded([&] { uiMenuExMouseEventItemsClick(AMenuItemID); });
  };
}

void TFrmMacro::bsbtnMouseEventClick() {
  // At the right of the action panel's bottom bar; the shared selected id is left as it is.
  uiMenuExMouseEvent->ShowMainMenu(LayoutMMBOTTOM, TvgPlacement::vgPlacementRight);
}

}  // namespace quorv
