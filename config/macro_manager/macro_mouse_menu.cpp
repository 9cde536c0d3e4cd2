// The "MOUSE ACTION..." menu of the macro manager.
#include "config/macro_manager/macro_manager_form.h"

namespace quorv {

// SEAM(menus): the skinned popup menu component is not on this branch yet; until it is,
// the menu is not built and "MOUSE ACTION..." opens nothing. InsertMouseAction and
// uiMenuExMouseEventItemsClick work already and are what the menu's items will call.
void TFrmMacro::BuildMouseEventMenu() {}

void TFrmMacro::bsbtnMouseEventClick() {}

}  // namespace quorv
