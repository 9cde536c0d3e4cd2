/*
 * Writes the look of each program menu into its TMenuParams. Every setup calls Common first, which
 * turns custom parameters on, picks function item 0, clears the function manager and resets cursor
 * and fixed height. It then sets fills, font, sizes and flags on menu.Parameters(). The wheel menu
 * also has the image store preload its three row pictures, then reads each one through SkinPicture
 * into a bitmap fill. Gradient and SkinPicture are local shorthands used only here.
 */
#include "config/menus/program_menus.h"

#include "ui/controls/vg_bitmap.h"
#include "ui/image_data_base.h"
#include "config/main_window/language_choice.h"
#include "ui/skin_style.h"

namespace quorv {
namespace {

// This runs before the menu-specific fields are set, so any of these fields can still be changed
// after it.
void Common(TuiMenuEx& menu) {
  menu.SetUseCustomMenuParams(true);
  menu.SetFunctionItemIndex(0);
  menu.SetFunctionManager(nullptr);
  menu.Parameters().ItemCursor = Qt::ArrowCursor;
  menu.Parameters().CustomHeight = 0;
}

// Two stops at 0 and 1, drawn in the brush's default direction from top to bottom.
TvgBrush Gradient(const char* from, const char* to) {
  return TvgBrush::FromGradient({{0.0, QColor::fromString(QLatin1String(from))},
                                 {1.0, QColor::fromString(QLatin1String(to))}});
}

// If the store assigns no image, the result is null and FromBitmap turns it into no fill for that
// row state.
QImage SkinPicture(TImageDataBase& store, const std::pair<QString, QString>& nameAndSubFolder) {
  TvgBitmap bitmap;
  store.AssignIMAGE(bitmap, nameAndSubFolder.first, nameAndSubFolder.second, QString());
  return bitmap.Image();
}

}  // namespace

void SetUpButtonFunctionMenu(TuiMenuEx& menu) {
  Common(menu);
  TMenuParams& p = menu.Parameters();
  p.BGFill = TvgBrush::FromColor("#FA000000");
  // Bounds run left, top, right, bottom, so only the left side of the text gets 15 pixels of
  // padding.
  p.MenuTextPadding = {15, 0, 0, 0};
  p.ItemNormalFill = TvgBrush::MakeNone();
  // The two middle stops sit close together with the same colour, which makes a narrow band of one
  // colour across the middle of the row between the different top and bottom stops.
  p.ItemOverFill = TvgBrush::FromGradient({{0.0, QColor::fromString("#1ED70404")},
                                           {0.4872727394104004, QColor::fromString("#FFAF0E00")},
                                           {0.5090909004211426, QColor::fromString("#FFAF0E00")},
                                           {1.0, QColor::fromString("#1EAF0000")}});
  p.ItemDownFill = TvgBrush::FromGradient({{0.0, QColor::fromString("#31AA0000")},
                                           {0.4981818199157715, QColor::fromString("#FFF71703")},
                                           {0.5054545402526855, QColor::fromString("#FFF71703")},
                                           {1.0, QColor::fromString("#46AA0000")}},
                                          {0.5, 0.0}, {0.5, 1.0});
  p.ItemCheckFill = TvgBrush::FromColor("#FF0093AA");
  p.ItemExtenderFill = TvgBrush::FromColor("#FFFFFFFF");
  p.ItemFontFill = TvgBrush::FromColor("#FFFFFFFF");
  p.ItemFont = SkinFont(ButtonMenuItemFontFamily(), 13);  // follows the chosen language
  // Grey antialiasing: the thin face on the near-black menu shows no coloured fringes.
  p.ItemFont.setStyleStrategy(QFont::StyleStrategy(p.ItemFont.styleStrategy() | QFont::NoSubpixelAntialias));
  p.ItemHeight = 25;
  // ItemWidth is used only when a level sizes itself from its own parameters with ItemAutoSize
  // off. With CustomWidth 0, a level on the root's parameters is as wide as its widest caption
  // plus 100.
  p.ItemWidth = 150;
  p.ItemShowCheck = false;
  p.ItemAutoSize = false;
  p.MenuShowCheckbox = true;
  p.MenuShowSelectedState = true;
  p.MenuShowSelectedCheckMark = true;
  p.CustomWidth = 0;
}

std::vector<std::pair<QString, QString>> WheelFunctionMenuPictures() {
  return {{QStringLiteral("menu-item-1.png"), QStringLiteral("controls")},
          {QStringLiteral("menu-item-2.png"), QStringLiteral("controls")},
          {QStringLiteral("menu-item-3.png"), QStringLiteral("controls")}};
}

void SetUpWheelFunctionMenu(TuiMenuEx& menu, TImageDataBase& store) {
  Common(menu);
  TMenuParams& p = menu.Parameters();
  p.BGFill = TvgBrush::FromColor("#FF111111");
  // The margins add to the popup's size. With CustomHeight left at 0, five rows of 25 give a
  // height of 125 + 2 + 2 = 129. The width is fixed by CustomWidth.
  p.BGMargins = {1, 2, 1, 2};
  p.MenuTextPadding = {15, 0, 0, 0};
  const std::vector<std::pair<QString, QString>> pictures = WheelFunctionMenuPictures();
  // All three pictures are preloaded in one call before they are read one by one.
  store.Preload(pictures);
  p.ItemNormalFill = TvgBrush::FromBitmap(SkinPicture(store, pictures[0]));
  p.ItemOverFill = TvgBrush::FromBitmap(SkinPicture(store, pictures[1]));
  p.ItemDownFill = TvgBrush::FromBitmap(SkinPicture(store, pictures[2]));
  p.ItemCheckFill = TvgBrush::FromColor("#FFF5ED05");
  p.ItemExtenderFill = TvgBrush::FromColor("#FFFFFFFF");
  p.ItemFontFill = TvgBrush::FromColor("#FFFFFFFF");
  p.ItemFont = SkinFont(QStringLiteral("Verdana"), 13);
  p.ItemHeight = 25;
  p.ItemWidth = 298;
  p.ItemShowCheck = false;
  p.ItemAutoSize = false;
  p.MenuShowCheckbox = true;
  p.MenuShowSelectedState = false;
  p.MenuShowSelectedCheckMark = false;
  // A non-zero CustomWidth replaces any width measured from the captions.
  p.CustomWidth = 300;
}

void SetUpMacroManagerMenu(TuiMenuEx& menu, TMacroManagerMenu which) {
  Common(menu);
  TMenuParams& p = menu.Parameters();
  if (which == TMacroManagerMenu::uiMenuMacro) {
    p.ItemNormalFill = Gradient("#FF1C1B1B", "#FF020202");
    p.ItemOverFill = Gradient("#FFB10404", "#FF000000");
  } else {
    p.ItemNormalFill = Gradient("#FF1B1B1B", "#FF000000");
    // Only the mouse-event menu gets its own over gradient. The macro list menu uses the same one
    // as the macro menu.
    p.ItemOverFill = which == TMacroManagerMenu::uiMenuExMouseEvent ? Gradient("#FE980000", "#FF000000")
                                                                   : Gradient("#FFB10404", "#FF000000");
  }
  // The pressed and selected rows get the same fill as the row under the pointer.
  p.ItemDownFill = p.ItemOverFill;
  // No check fill is set, so no check mark colour is painted.
  p.ItemCheckFill = TvgBrush::MakeNone();
  p.ItemExtenderFill = TvgBrush::FromColor("#FFB00202");
  p.ItemFontFill = TvgBrush::FromColor("#FFFFFFFF");
  p.ItemHeight = 20;
  p.ItemWidth = 400;
  p.ItemShowCheck = false;
  p.ItemAutoSize = false;
  p.MenuShowCheckbox = false;
  p.MenuShowSelectedState = false;
  p.MenuShowSelectedCheckMark = true;
  p.CustomWidth = 0;
}

}  // namespace quorv
