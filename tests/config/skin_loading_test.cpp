// The main window's skin at start: every picture file opened once, from the skin of the
// stored language, with the pictures that skin lacks taken from the folder the image store
// started with. What the window shows as it first appears is opened before it is shown;
// the rest (other pages, pictures under the mouse or pressed) once it is on the screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_image.h"
#include "ui/image_data_base.h"
#include "ui/language/language_stream.h"
#include "config/main_window/main_form.h"
#include "core/tdm.h"
#include "tests/config/main_form_support.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

// The program-wide image store as a start finds it: nothing decoded yet. The folder and
// the loader it had are given back at the end, so the next test finds it as it was.
class FreshImageStore {
 public:
  FreshImageStore() : folder_(ImageDataBase().ImageDBPath()), loader_(ImageDataBase().ImageLoader()) {
    ImageDataBase().SetImageBasePath(QDir::tempPath());  // a move empties the cache
    ImageDataBase().SetImageBasePath(folder_);
  }
  ~FreshImageStore() {
    ImageDataBase().SetImageLoader(loader_);
    ImageDataBase().SetImageBasePath(folder_);
  }
  FreshImageStore(const FreshImageStore&) = delete;
  FreshImageStore& operator=(const FreshImageStore&) = delete;

 private:
  QString folder_;
  TImageDataBase::TImageLoader loader_;
};

// Counts the files the program-wide image store opens from now on.
std::vector<QString>& CountLoads() {
  static std::vector<QString> loaded;
  loaded.clear();
  ImageDataBase().SetImageLoader([](const QString& path) {
    loaded.push_back(path);
    return QImage(path);
  });
  return loaded;
}

std::vector<std::string> Names(const std::vector<QString>& paths) {
  std::vector<std::string> names;
  for (const QString& path : paths) names.push_back(QFileInfo(path).fileName().toStdString());
  return names;
}

// The window shown and drawn, and what its first paint started run.
void ShowAndPaint(QWidget* window) {
  window->show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(SkinLoading, EveryPictureOfTheShippedSkinIsOpenedOnceAndWhatTheFirstPageLacksOnlyOnceItIsShown) {
  FreshImageStore store;
  const std::vector<QString>& loaded = CountLoads();
  test::MainFormFixture f;

  const std::vector<std::string> table = {
      "cfgMainback.png",      "mouse-layout-front.png", "mouse-layout-Side.png", "mouse-layout-Color.png",
      "DB-CLICK-TEST-AREA.png", "tabbutton-1.png",       "tabbutton-2.png",       "tabbutton-3.png",
      "ProfileButton-1.png",  "ProfileButton-2.png",    "ProfileButton-3.png",   "ButtonAssign-1.png",
      "ButtonAssign-2.png",   "ButtonAssign-3.png",     "Indicator-bar-back.png", "Indicator-bar-back-sm.png",
      "dpi-indicator-x.png",  "dpi-indicator-y.png",    "ok-1.png",              "ok-2.png",
      "min-1.png",            "min-2.png",              "min-3.png",             "Close-1.png",
      "Close-2.png",          "Close-3.png",            "update-1.png",          "update-2.png"};
  const auto skinOf = [&table](const std::vector<QString>& paths) {
    std::set<std::string> skin;  // the table's pictures among everything the window opened
    for (const std::string& name : Names(paths)) {
      if (std::find(table.begin(), table.end(), name) != table.end()) skin.insert(name);
    }
    return skin;
  };
  // Before the window is shown: the first page's pictures, not those of other pages or
  // of a button under the mouse.
  const std::set<std::string> first = skinOf(loaded);
  for (const char* shown : {"cfgMainback.png", "mouse-layout-front.png", "tabbutton-1.png", "ok-1.png", "min-1.png"})
    EXPECT_TRUE(first.count(shown)) << shown;
  for (const char* later : {"mouse-layout-Side.png", "dpi-indicator-x.png", "min-3.png", "Close-3.png"})
    EXPECT_FALSE(first.count(later)) << later;
  EXPECT_TRUE(f.Window->BTNMIN->BitmapHot().IsEmpty());

  ShowAndPaint(f.Window.get());
  EXPECT_EQ(skinOf(loaded), std::set<std::string>(table.begin(), table.end()));
  const std::set<QString> distinct(loaded.begin(), loaded.end());
  EXPECT_EQ(distinct.size(), loaded.size()) << "a picture file was opened twice";
  EXPECT_FALSE(f.Window->ImageMain->Bitmap().IsEmpty());
  EXPECT_FALSE(f.Window->BTNMIN->BitmapHot().IsEmpty());
}

void WritePicture(const fs::path& path, int width, int height) {
  fs::create_directories(path.parent_path());
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

TEST(SkinLoading, PicturesTheLanguageSkinLacksComeFromTheStartingFolder) {
  test::ProgramWideLooksGuard looks;
  FreshImageStore store;
  test::TestHome home;
  std::ifstream ini(fs::path(QUORV_SOURCE_DIR) / "resources/files/config.ini", std::ios::binary);
  test::TempProgramFolder program(std::string((std::istreambuf_iterator<char>(ini)), {}));
  const auto languages = WriteLanguageStream({{u"OK"}, {{u"0409", {}}, {u"0407", {u"OK=JAWOHL"}}}});
  test::WriteFileBytes(program.Path() / "ui.local", std::string(languages.begin(), languages.end()));
  const fs::path english = program.Path() / "images/0409", german = program.Path() / "images/0407";
  WritePicture(english / "background/cfgMainback.png", 1, 1);
  WritePicture(english / "buttons/ok-2.png", 2, 2);
  WritePicture(german / "background/cfgMainback.png", 3, 2);
  WritePicture(german / "buttons/ok-1.png", 5, 4);

  // The store starts in the program folder's English skin, as at a start of the program.
  ImageDataBase().SetImageBasePath(QString::fromStdString((program.Path() / "Images/0409").string()));
  const std::vector<QString>& loaded = CountLoads();
  TDM dm(program.Path());
  dm.FAllProfileSettingInfo.CurrentLanguage = 1;  // "0407"
  TQUORVCFGMAIN window(dm);
  window.StartMonitorProgram = [](std::string_view) { return true; };
  ShowAndPaint(&window);

  EXPECT_EQ(window.ImageMain->Bitmap().Width(), 3);  // the language's own
  EXPECT_EQ(window.BtnOK->Bitmap().Width(), 5);
  EXPECT_EQ(window.BtnOK->BitmapHot().Width(), 2);  // lacking there: the starting folder's
  EXPECT_EQ(window.BtnCancel->BitmapDown().Width(), 2);
  EXPECT_TRUE(window.ImageMouseLayoutFront->Bitmap().IsEmpty());  // in neither folder
  // The English background is never opened: the German one replaces it.
  EXPECT_EQ(Names(loaded), (std::vector<std::string>{"cfgMainback.png", "ok-1.png", "ok-2.png"}));
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_TRUE(loaded[0].contains("/images/0407/"));
  EXPECT_TRUE(loaded[2].contains("/images/0409/"));
}

}  // namespace
}  // namespace quorv
