// The skin of the main window: the style file, the application icon and every picture,
// taken from the image store so that a skin (and one per language) is installed without
// rebuilding the program. A missing picture leaves the control's current one.
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/image_data_base.h"
#include "config/main_window/main_form.h"
#include "config/menus/program_menus.h"
#include "ui/skin_files.h"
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
  bool oneStartsPressed = false;  // one button of the kind shows its pressed picture at first
};

struct TImagePicture {
  const char* name;
  const char* subFolder;
  bool onFirstPage = true;  // shown as the window first appears
};

// The pictures of the main window, named once: LoadSkinImages gives them to the controls,
// PreloadSkinPictures decodes beforehand those the window shows as it first appears.
constexpr TImagePicture kMainBackdrop{"cfgMainback.png", "background"};
constexpr TImagePicture kFrontLayout{"mouse-layout-front.png", "background"};
constexpr TImagePicture kSideLayout{"mouse-layout-Side.png", "background", false};
constexpr TImagePicture kColourLayout{"mouse-layout-Color.png", "background", false};
constexpr TImagePicture kTestArea{"DB-CLICK-TEST-AREA.png", "background"};
constexpr TImagePicture kIndicatorBar{"Indicator-bar-back.png", "controls"};
constexpr TImagePicture kSmallIndicatorBar{"Indicator-bar-back-sm.png", "controls"};
constexpr TImagePicture kCPIIndicatorX{"dpi-indicator-x.png", "controls", false};
constexpr TImagePicture kCPIIndicatorY{"dpi-indicator-y.png", "controls", false};
constexpr TButtonPictures kTabPictures{"buttons", "tabbutton-1.png", "tabbutton-2.png", "tabbutton-3.png", false, true};
constexpr TButtonPictures kProfilePictures{"Buttons", "ProfileButton-1.png", "ProfileButton-2.png",
                                           "ProfileButton-3.png", false, true};
constexpr TButtonPictures kMarkerPictures{"Buttons", "ButtonAssign-1.png", "ButtonAssign-2.png", "ButtonAssign-3.png",
                                          false};
constexpr TButtonPictures kOkPictures{"Buttons", "ok-1.png", "ok-2.png", "ok-2.png", false};
constexpr TButtonPictures kMinPictures{"Buttons", "min-1.png", "min-3.png", "min-2.png", true};
constexpr TButtonPictures kClosePictures{"Buttons", "Close-1.png", "Close-3.png", "Close-2.png", true};
constexpr TButtonPictures kUpdatePictures{"Buttons", "update-1.png", "update-2.png", "update-2.png", true};
// OK and CANCEL wear the colour-mode pictures when the skin has them.
constexpr TButtonPictures kColourModePictures{"Buttons", "color-mode-page-1.png", "color-mode-page-1.png",
                                              "color-mode-page-2.png", false};

// Backdrops first: they are the largest pictures.
constexpr TImagePicture kImagePictures[] = {kMainBackdrop, kFrontLayout,       kIndicatorBar, kSmallIndicatorBar,
                                            kSideLayout,   kColourLayout,      kTestArea,     kCPIIndicatorX,
                                            kCPIIndicatorY};
constexpr TButtonPictures kButtonPictures[] = {kTabPictures,   kProfilePictures, kMarkerPictures, kOkPictures,
                                               kMinPictures,   kClosePictures,   kUpdatePictures, kColourModePictures};

// One picture of the main window: its slot, its file name and sub-folder, the control that
// owns the slot, and whether the window shows it as it first appears.
struct TSkinPicture {
  TvgBitmap* target;
  const char* name;
  const char* subFolder;
  QPointer<QWidget> owner;
  bool shownFirst;
};

// The main window's pictures, in the order the skin fills them.
class TSkinPictureList {
 public:
  explicit TSkinPictureList(QWidget* window) : FWindow(window) {}

  void Image(TSkinImage* image, const TImagePicture& picture) {
    if (image) FPictures.push_back({&image->Bitmap(), picture.name, picture.subFolder, image, Shown(image)});
  }
  // A button shows its normal picture, and its pressed one when it starts pressed; the hot
  // one only under the mouse.
  void Button(TSkinButton* button, const TButtonPictures& pictures) {
    if (!button) return;
    const bool shown = Shown(button);
    FPictures.push_back({&button->Bitmap(), pictures.normal, pictures.subFolder, button, shown});
    const TSkinPicture down{&button->BitmapDown(), pictures.down, pictures.subFolder, button, shown && button->IsPressed()};
    const TSkinPicture hot{&button->BitmapHot(), pictures.hot, pictures.subFolder, button, false};
    if (pictures.normalDownHot) {
      FPictures.push_back(down);
      FPictures.push_back(hot);
    } else {
      FPictures.push_back(hot);
      FPictures.push_back(down);
    }
  }

  // Fills the pictures of one part (those shown first, or the others) from `store`, in
  // order; the slots that got nothing (the skin lacks all their pictures) are then filled
  // from `fallback` the same way, so each slot ends with the last picture of its list that
  // the skin has, else the last one the fallback has. A slot is always in one part whole,
  // and the slots of controls gone meanwhile are passed over.
  void Assign(TImageDataBase& store, TImageDataBase* fallback, bool shownFirst) const {
    std::vector<std::pair<QString, QString>> wanted;
    for (const TSkinPicture& picture : FPictures) {
      if (Takes(picture, shownFirst))
        wanted.emplace_back(QString::fromLatin1(picture.name), QString::fromLatin1(picture.subFolder));
    }
    store.Preload(wanted);
    std::set<const TvgBitmap*> filled;
    for (const TSkinPicture& picture : FPictures) {
      if (Takes(picture, shownFirst) && AssignOne(store, picture)) filled.insert(picture.target);
    }
    if (!fallback) return;
    for (const TSkinPicture& picture : FPictures) {
      if (Takes(picture, shownFirst) && !filled.count(picture.target)) AssignOne(*fallback, picture);
    }
  }

 private:
  bool Shown(const QWidget* control) const { return control->isVisibleTo(FWindow); }
  static bool Takes(const TSkinPicture& picture, bool shownFirst) {
    return picture.shownFirst == shownFirst && !picture.owner.isNull();
  }

  static bool AssignOne(TImageDataBase& store, const TSkinPicture& picture) {
    return store.AssignIMAGE(*picture.target, QString::fromLatin1(picture.name), QString::fromLatin1(picture.subFolder),
                             QString());
  }

  QWidget* FWindow;
  std::vector<TSkinPicture> FPictures;
};

}  // namespace

void TQUORVCFGMAIN::LoadSkinImages() {
  // The window wears the style file since its creation; it is restyled (every control
  // polished anew, which is slow) only when the file now says something else.
  if (!SkinStyleFilePath().isEmpty() && ReloadSkinStyleSheet() && SkinStyleSheet() != styleSheet()) {
    setStyleSheet(SkinStyleSheet());
    style()->unpolish(this);
    style()->polish(this);
  }

  LoadApplicationIcon();

  TSkinPictureList pictures(this);
  pictures.Image(ImageMain, kMainBackdrop);
  pictures.Image(ImageMouseLayoutFront, kFrontLayout);
  pictures.Image(ImageMouseLayoutSide, kSideLayout);
  pictures.Image(ImageMouseLayoutColor, kColourLayout);
  pictures.Image(ImageTest, kTestArea);

  for (TSkinButton* button : {BtnMainConfig, BtnCPI, BtnColor, BSBTNINFO}) pictures.Button(button, kTabPictures);

  for (TSkinButton* button : BtnProfile) pictures.Button(button, kProfilePictures);
  pictures.Button(BTNFrontView, kProfilePictures);
  pictures.Button(BTNSIDEVIEW, kProfilePictures);

  for (TSkinButton* button : FConfigButtonSet) pictures.Button(button, kMarkerPictures);
  for (TSkinButton* button : FWheelConfigButtonSet) pictures.Button(button, kMarkerPictures);

  for (TSkinImage* image : {ImageAcce, Imagescrollspeed, ImagePointerSpeed}) pictures.Image(image, kIndicatorBar);
  pictures.Image(Imagedbclickspeed, kSmallIndicatorBar);
  for (TSkinImage* image : ImageCPIX) pictures.Image(image, kCPIIndicatorX);
  for (TSkinImage* image : ImageCPIY) pictures.Image(image, kCPIIndicatorY);

  for (TSkinButton* button : {BtnOK, BtnCancel, BtnApply, BtnRestor, BtnRestoreall, BtnLoad, BtnSave})
    pictures.Button(button, kOkPictures);
  pictures.Button(BTNMIN, kMinPictures);
  pictures.Button(BtnClose, kClosePictures);
  pictures.Button(BSBTNFWUPDATE, kUpdatePictures);
  pictures.Button(BtnOK, kColourModePictures);
  pictures.Button(BtnCancel, kColourModePictures);

  // One pass over the pictures, from the skin of the stored language. What that skin lacks
  // comes from the folder the store started with, as if the window had been filled from
  // there first: each file is opened once, not once per folder and pass.
  TImageDataBase& store = ImageDataBase();
  std::shared_ptr<TImageDataBase> starting;
  if (!FStartingSkinFolder.isEmpty() &&
      ResolvePathIgnoringCase(FStartingSkinFolder) != ResolvePathIgnoringCase(store.ImageDBPath())) {
    starting = std::make_shared<TImageDataBase>(FStartingSkinFolder);
    starting->SetImageLoader(store.ImageLoader());
  }
  // What the window shows as it first appears is decoded now; the rest (other pages,
  // pictures under the mouse or pressed) once the window is on the screen, so the start
  // does not wait for pictures nobody sees yet.
  pictures.Assign(store, starting.get(), true);
  FSkinPicturesLeft = [pictures = std::move(pictures), starting] {
    pictures.Assign(ImageDataBase(), starting.get(), false);
  };
  if (isVisible()) LoadSkinPicturesLeft();
}

// Decoding the pictures is most of the skin's cost: those shown first are decoded on other
// threads while the controls are made, and join the store when LoadSkinImages asks for them
// (in another language's skin they are dropped and that skin's are decoded then).
void TQUORVCFGMAIN::PreloadSkinPictures() {
  std::vector<std::pair<QString, QString>> wanted;
  const auto add = [&wanted](const char* name, const char* subFolder) {
    wanted.emplace_back(QString::fromLatin1(name), QString::fromLatin1(subFolder));
  };
  // In the order the window asks for them: the wheel-function menu is made with the
  // controls and takes its row pictures then; the window's own pictures come at the end of
  // its making. Only what the window shows as it first appears: decoding shares the
  // machine with the making of the controls, and the rest is decoded after the first paint.
  wanted = WheelFunctionMenuPictures();
  for (const TImagePicture& picture : kImagePictures) {
    if (picture.onFirstPage) add(picture.name, picture.subFolder);
  }
  for (const TButtonPictures& pictures : kButtonPictures) {
    add(pictures.normal, pictures.subFolder);
    if (pictures.oneStartsPressed) add(pictures.down, pictures.subFolder);
  }
  ImageDataBase().PreloadInBackground(wanted);
}

void TQUORVCFGMAIN::LoadSkinPicturesLeft() {
  if (const auto left = std::exchange(FSkinPicturesLeft, {})) left();
}

void TQUORVCFGMAIN::LoadApplicationIcon() {
  const QString programFolder = QString::fromStdString(platform::ProgramFolder().string());
  const QString icon = ResolvePathIgnoringCase(programFolder + QStringLiteral("/images/0409/icons/logo.ico"));
  const QIcon picture = ReadSkinIcon(icon);
  if (picture.isNull()) return;
  QApplication::setWindowIcon(picture);
  setWindowIcon(picture);
}

}  // namespace quorv
