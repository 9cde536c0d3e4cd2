// The skin of the main window: the style file, the application icon and every picture,
// taken from the image store so that a skin (and one per language) is installed without
// rebuilding the program. A missing picture leaves the control's current one.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/image_data_base.h"
#include "config/main_window/main_form.h"
#include "ui/skin_style.h"
#include "platform/folders.h"

namespace quorv {
namespace {

struct TButtonPictures {
  const char* subFolder;
  const char* normal;
  const char* hot;
  const char* down;
  bool normalDownHot;  // filled in the order normal, down, hot
};

void AssignButton(TImageDataBase& store, TSkinButton* button, const TButtonPictures& pictures) {
  if (!button) return;
  const QString folder = QString::fromLatin1(pictures.subFolder);
  store.AssignIMAGE(button->Bitmap(), QString::fromLatin1(pictures.normal), folder, QString());
  if (pictures.normalDownHot) {
    store.AssignIMAGE(button->BitmapDown(), QString::fromLatin1(pictures.down), folder, QString());
    store.AssignIMAGE(button->BitmapHot(), QString::fromLatin1(pictures.hot), folder, QString());
  } else {
    store.AssignIMAGE(button->BitmapHot(), QString::fromLatin1(pictures.hot), folder, QString());
    store.AssignIMAGE(button->BitmapDown(), QString::fromLatin1(pictures.down), folder, QString());
  }
}

void AssignImage(TImageDataBase& store, TSkinImage* image, const char* name, const char* subFolder) {
  if (image) store.AssignIMAGE(image->Bitmap(), QString::fromLatin1(name), QString::fromLatin1(subFolder), QString());
}

}  // namespace

void TQUORVCFGMAIN::LoadSkinImages() {
  if (!SkinStyleFilePath().isEmpty() && ReloadSkinStyleSheet()) {
    setStyleSheet(SkinStyleSheet());
    style()->unpolish(this);
    style()->polish(this);
  }

  LoadApplicationIcon();

  TImageDataBase& store = ImageDataBase();
  AssignImage(store, ImageMain, "cfgMainback.png", "background");
  AssignImage(store, ImageMouseLayoutFront, "mouse-layout-front.png", "background");
  AssignImage(store, ImageMouseLayoutSide, "mouse-layout-Side.png", "background");
  AssignImage(store, ImageMouseLayoutColor, "mouse-layout-Color.png", "background");
  AssignImage(store, ImageTest, "DB-CLICK-TEST-AREA.png", "background");

  const TButtonPictures tab{"buttons", "tabbutton-1.png", "tabbutton-2.png", "tabbutton-3.png", false};
  for (TSkinButton* button : {BtnMainConfig, BtnCPI, BtnColor, BSBTNINFO}) AssignButton(store, button, tab);

  const TButtonPictures profile{"Buttons", "ProfileButton-1.png", "ProfileButton-2.png", "ProfileButton-3.png", false};
  for (TSkinButton* button : BtnProfile) AssignButton(store, button, profile);
  AssignButton(store, BTNFrontView, profile);
  AssignButton(store, BTNSIDEVIEW, profile);

  const TButtonPictures marker{"Buttons", "ButtonAssign-1.png", "ButtonAssign-2.png", "ButtonAssign-3.png", false};
  for (TSkinButton* button : FConfigButtonSet) AssignButton(store, button, marker);
  for (TSkinButton* button : FWheelConfigButtonSet) AssignButton(store, button, marker);

  for (TSkinImage* image : {ImageAcce, Imagescrollspeed, ImagePointerSpeed})
    AssignImage(store, image, "Indicator-bar-back.png", "controls");
  AssignImage(store, Imagedbclickspeed, "Indicator-bar-back-sm.png", "controls");
  for (TSkinImage* image : ImageCPIX) AssignImage(store, image, "dpi-indicator-x.png", "controls");
  for (TSkinImage* image : ImageCPIY) AssignImage(store, image, "dpi-indicator-y.png", "controls");

  const TButtonPictures ok{"Buttons", "ok-1.png", "ok-2.png", "ok-2.png", false};
  for (TSkinButton* button : {BtnOK, BtnCancel, BtnApply, BtnRestor, BtnRestoreall, BtnLoad, BtnSave})
    AssignButton(store, button, ok);
  AssignButton(store, BTNMIN, {"Buttons", "min-1.png", "min-3.png", "min-2.png", true});
  AssignButton(store, BtnClose, {"Buttons", "Close-1.png", "Close-3.png", "Close-2.png", true});
  AssignButton(store, BSBTNFWUPDATE, {"Buttons", "update-1.png", "update-2.png", "update-2.png", true});
  // OK and CANCEL wear the colour-mode pictures when the skin has them.
  const TButtonPictures colourMode{"Buttons", "color-mode-page-1.png", "color-mode-page-1.png",
                                   "color-mode-page-2.png", false};
  AssignButton(store, BtnOK, colourMode);
  AssignButton(store, BtnCancel, colourMode);
}

void TQUORVCFGMAIN::LoadApplicationIcon() {
  const QString programFolder = QString::fromStdString(platform::ProgramFolder().string());
  const QString icon = ResolvePathIgnoringCase(programFolder + QStringLiteral("/images/0409/icons/logo.ico"));
  if (!QFileInfo::exists(icon)) return;
  QApplication::setWindowIcon(QIcon(icon));
  setWindowIcon(QIcon(icon));
}

}  // namespace quorv
