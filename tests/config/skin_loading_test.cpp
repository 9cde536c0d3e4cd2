// The main window's skin at start: every picture file opened once, from the skin of the
// stored language, with the pictures that skin lacks taken from the folder the image store
// started with. What the window shows as it first appears is opened before it is shown;
// the rest (other pages, pictures under the mouse or pressed) once it is on the screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>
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

void WriteColouredPicture(const fs::path& path, QColor colour) {
  fs::create_directories(path.parent_path());
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
}

// The colour the window shows near the top left corner of `button`, clear of its caption.
QRgb Face(QWidget* window, QWidget* button) {
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  return shot.pixel(button->mapTo(window, QPoint(2, 2))) & 0xFFFFFF;
}

// OK and CANCEL wear the colour-mode pictures when the skin has them: the first one as they
// stand and under the pointer, the second one pressed. The other buttons of their row keep
// the "ok" pictures, as OK and CANCEL do in a skin without the colour-mode ones.
TEST(SkinLoading, OkAndCancelWearTheColourModePicturesWhenTheSkinHasThem) {
  const QRgb okNormal = 0x20C040, okHot = 0xC08020, modeNormal = 0x3050E0, modeDown = 0xE03090;
  std::ifstream ini(fs::path(QUORV_SOURCE_DIR) / "resources/files/config.ini", std::ios::binary);
  const std::string shippedIni((std::istreambuf_iterator<char>(ini)), {});
  for (const bool colourMode : {true, false}) {
    SCOPED_TRACE(colourMode ? "with the colour-mode pictures" : "without them");
    test::ProgramWideLooksGuard looks;
    test::PointerGuard pointer;
    FreshImageStore store;
    test::TestHome home;
    test::TempProgramFolder program(shippedIni);
    const fs::path buttons = program.Path() / "images/0409/buttons";
    WriteColouredPicture(buttons / "ok-1.png", QColor::fromRgb(okNormal));
    WriteColouredPicture(buttons / "ok-2.png", QColor::fromRgb(okHot));
    if (colourMode) {
      WriteColouredPicture(buttons / "color-mode-page-1.png", QColor::fromRgb(modeNormal));
      WriteColouredPicture(buttons / "color-mode-page-2.png", QColor::fromRgb(modeDown));
    }
    ImageDataBase().SetImageBasePath(QString::fromStdString((program.Path() / "images/0409").string()));
    TDM dm(program.Path());
    TQUORVCFGMAIN window(dm);
    window.StartMonitorProgram = [](std::string_view) { return true; };
    ShowAndPaint(&window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QRgb normal = colourMode ? modeNormal : okNormal;
    const QRgb hot = colourMode ? modeNormal : okHot;
    const QRgb down = colourMode ? modeDown : okHot;
    for (TSkinButton* button : {window.BtnOK, window.BtnCancel}) {
      SCOPED_TRACE(button->objectName().toStdString());
      ASSERT_TRUE(button->isVisible());
      QTest::mouseMove(&window, QPoint(1, 1));
      QCoreApplication::processEvents();
      EXPECT_EQ(Face(&window, button), normal);
      QTest::mouseMove(button, button->rect().center());
      QCoreApplication::processEvents();
      EXPECT_EQ(Face(&window, button), hot);
      QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
      EXPECT_EQ(Face(&window, button), down);
      // Let go away from the button: pressed, never clicked.
      QTest::mouseMove(&window, QPoint(1, 1));
      QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, -20));
      ASSERT_TRUE(window.isVisible());
    }
    EXPECT_EQ(Face(&window, window.BtnLoad), okNormal);
    EXPECT_EQ(Face(&window, window.BtnSave), okNormal);
  }
}

}  // namespace
}  // namespace quorv
