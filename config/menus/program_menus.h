#pragma once
// The looks of the program's five menus. Each window sets its menus up with one call when
// it creates them; every one uses custom parameters, function item 0 and no function
// manager, and keeps the levels on the menu's parameters.
#include <QString>
#include <utility>
#include <vector>

#include "config/menus/ui_menu_ex.h"

namespace quorv {

class TImageDataBase;

// UIMENUEX1, the button-function menu of the main window: near-black, red glow under the
// pointer, a brighter red bar on the chosen function, rows 25 high, text antialiased in
// grey only.
void SetUpButtonFunctionMenu(TuiMenuEx& menu);
// uiMenuEx2, the wheel-function menu: 300 wide, rows drawn with the skin's row pictures
// "menu-item-1/2/3.png" (controls folder) from `store`.
void SetUpWheelFunctionMenu(TuiMenuEx& menu, TImageDataBase& store);
// Those row pictures (name, sub-folder), in the order normal, under the pointer, pressed.
std::vector<std::pair<QString, QString>> WheelFunctionMenuPictures();

enum class TMacroManagerMenu { uiMenuMacro, uiMenuMacroList, uiMenuExMouseEvent };
// The three menus of the macro manager, rows 20 high.
void SetUpMacroManagerMenu(TuiMenuEx& menu, TMacroManagerMenu which);

}  // namespace quorv
