#include "ui/image_data_base.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/range_error.h"
#include "platform/folders.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

QImage Filled(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

class ImageDataBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { base_ = QString::fromStdString((home_.Root() / "images" / "0409").string()); }

  void Picture(const QString& relative, QImage image) {
    const QString path = base_ + "/" + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "PNG"));
  }

  test::TestHome home_;
  QString base_;
};

TEST_F(ImageDataBaseTest, LoadsAPictureOnceAndCopiesItIntoEveryTarget) {
  Picture("buttons/ok-2.png", Filled(10, 4, Qt::red));
  TImageDataBase store(base_);
  int loads = 0;
  store.SetImageLoader([&](const QString& path) {
    ++loads;
    return QImage(path);
  });
  TvgBitmap targets[14];
  for (TvgBitmap& target : targets) store.AssignIMAGE(target, "ok-2.png", "buttons", "");
  EXPECT_EQ(loads, 1);
  for (const TvgBitmap& target : targets) EXPECT_EQ(target.Image().size(), QSize(10, 4));
  ASSERT_EQ(store.IMGDB().size(), 1u);
  EXPECT_EQ(store.IMGDB()[0].ImageName, "ok-2.png");
}

TEST_F(ImageDataBaseTest, MissingUnreadableOrEmptyPictureLeavesTheTarget) {
  Picture("buttons/real.png", Filled(2, 2, Qt::blue));
  test::WriteFileBytes(home_.Root() / "images" / "0409" / "buttons" / "junk.png", "not a picture");
  TImageDataBase store(base_);
  TvgBitmap target;
  target.Assign(Filled(3, 3, Qt::green));
  for (const char* name : {"missing.png", "junk.png"}) {
    store.AssignIMAGE(target, name, "buttons", "");
    EXPECT_EQ(target.Image().size(), QSize(3, 3)) << name;
  }
  // A picture of 0 x 0 pixels counts as missing too.
  store.SetImageLoader([](const QString&) { return QImage(0, 0, QImage::Format_ARGB32); });
  store.AssignIMAGE(target, "real.png", "buttons", "");
  EXPECT_EQ(target.Image().size(), QSize(3, 3));
  EXPECT_TRUE(store.IMGDB().empty());
}

TEST_F(ImageDataBaseTest, EmptyClearsTheTargetWhateverTheFolderHolds) {
  Picture("EMPTY", Filled(2, 2, Qt::blue));
  TImageDataBase store(base_);
  TvgBitmap target;
  target.Assign(Filled(3, 3, Qt::green));
  int changes = 0;
  target.OnChange = [&] { ++changes; };
  store.AssignIMAGE(target, "EMPTY", "", "");
  EXPECT_TRUE(target.IsEmpty());
  EXPECT_EQ(changes, 1);
}

TEST_F(ImageDataBaseTest, ResolvesFoldersAndNamesIgnoringCase) {
  Picture("buttons/ProfileButton-1.png", Filled(5, 5, Qt::red));
  Picture("background/mouse-layout-side.png", Filled(6, 6, Qt::red));
  // The program names its base "Images/0409" and its folders "Buttons" and "background".
  TImageDataBase store(QString::fromStdString((home_.Root() / "IMAGES" / "0409").string()));
  TvgBitmap button, side;
  store.AssignIMAGE(button, "ProfileButton-1.png", "Buttons", "");
  store.AssignIMAGE(side, "mouse-layout-Side.png", "BACKGROUND", "");
  EXPECT_EQ(button.Width(), 5);
  EXPECT_EQ(side.Width(), 6);
  EXPECT_TRUE(store.IMGDB()[1].ImagePath.endsWith("/images/0409/background/mouse-layout-side.png"));
}

// The listing of a folder that has not changed for a while is kept between resolutions; a
// name added, renamed or removed since must still be found as it now is.
TEST_F(ImageDataBaseTest, ResolvingIgnoringCaseSeesWhatChangedInASettledFolder) {
  Picture("buttons/ok-1.png", Filled(2, 2, Qt::red));
  const std::filesystem::path buttons = home_.Root() / "images" / "0409" / "buttons";
  const auto resolve = [&](const char* name) {
    return QFileInfo(ResolvePathIgnoringCase(QString::fromStdString((buttons / name).string()))).fileName();
  };
  const auto settle = [&] {
    std::filesystem::last_write_time(buttons, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  };
  settle();
  EXPECT_EQ(resolve("OK-1.PNG"), "ok-1.png");
  Picture("buttons/ok-2.png", Filled(2, 2, Qt::red));
  EXPECT_EQ(resolve("OK-2.PNG"), "ok-2.png");  // added since the folder was listed
  settle();
  EXPECT_EQ(resolve("OK-2.PNG"), "ok-2.png");
  std::filesystem::rename(buttons / "ok-2.png", buttons / "Ok-3.png");
  EXPECT_EQ(resolve("OK-3.PNG"), "Ok-3.png");  // renamed since
  EXPECT_EQ(resolve("OK-2.PNG"), "OK-2.PNG");  // gone: the path comes back as asked
}

TEST_F(ImageDataBaseTest, CacheKeyIsTheBareNameUntilTheBasePathMoves) {
  Picture("buttons/ok-1.png", Filled(1, 1, Qt::red));
  Picture("other/ok-1.png", Filled(7, 7, Qt::red));
  Picture("explicit/ok-1.png", Filled(9, 9, Qt::red));
  TImageDataBase store(base_);
  TvgBitmap a, b, c;
  store.AssignIMAGE(a, "ok-1.png", "buttons", "");
  store.AssignIMAGE(b, "ok-1.png", "other", "");
  EXPECT_EQ(b.Width(), 1);
  // Setting the folder it has (as applying the language at start does) keeps the cache.
  int loads = 0;
  store.SetImageLoader([&](const QString& path) {
    ++loads;
    return QImage(path);
  });
  store.SetImageBasePath(base_ + "\\");
  store.AssignIMAGE(b, "ok-1.png", "buttons", "");
  EXPECT_EQ(loads, 0);
  // Moving the base path empties the cache: the next request loads from the new place.
  store.SetImageBasePath(base_ + "/other");
  store.AssignIMAGE(c, "ok-1.png", "", "");
  EXPECT_EQ(c.Width(), 7);
  // An explicit folder is used as given (here after emptying the cache again).
  store.SetImageBasePath(base_);
  store.AssignIMAGE(c, "ok-1.png", "ignored", base_ + "/explicit/");
  EXPECT_EQ(c.Width(), 9);
}

TEST_F(ImageDataBaseTest, BasePathGetsOneFinalSeparatorAndMustNotBeEmpty) {
  TImageDataBase store(base_);
  const struct {
    QString given, expected;
  } cases[] = {{"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"C\\skin\\0409\\", "C/skin/0409/"}, {"x", "x/"}};
  for (const auto& c : cases) {
    store.SetImageBasePath(c.given);
    EXPECT_EQ(store.ImageDBPath(), c.expected) << c.given.toStdString();
  }
  EXPECT_THROW(store.SetImageBasePath(""), ERangeError);
  EXPECT_EQ(store.ImageDBPath(), "x/");
}

TEST_F(ImageDataBaseTest, ImageReturnsCachedOrLoadedPictureWithoutCaching) {
  Picture("icon.png", Filled(4, 4, Qt::red));
  TImageDataBase store(base_);
  EXPECT_EQ(store.IMAGE("icon.png", "").size(), QSize(4, 4));
  EXPECT_TRUE(store.IMAGE("none.png", "").isNull());
  EXPECT_TRUE(store.IMGDB().empty());
}

// The shipped skin holds every picture the windows name, each a real picture.
// Pictures decoded side by side end in the cache exactly as if each had been asked for in
// turn: the first folder that holds a name wins, what is missing or no picture is left out.
TEST_F(ImageDataBaseTest, PreloadCachesWhatAssigningInTurnWould) {
  Picture("background/back.png", Filled(80, 60, Qt::blue));
  Picture("buttons/ok-1.png", Filled(10, 4, Qt::red));
  Picture("Buttons2/ok-1.png", Filled(12, 5, Qt::green));
  Picture("buttons/tab-1.png", Filled(30, 9, Qt::yellow));
  {
    QFile broken(base_ + "/buttons/broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
  }
  const std::vector<std::pair<QString, QString>> wanted{
      {"missing.png", "buttons"}, {"broken.png", "buttons"}, {"ok-1.png", "BUTTONS2"}, {"back.png", "background"},
      {"ok-1.png", "buttons"},    {"EMPTY", "buttons"},      {"tab-1.png", "buttons"}, {"back.png", "background"}};

  TImageDataBase inTurn(base_);
  for (const auto& [name, folder] : wanted) {
    TvgBitmap target;
    inTurn.AssignIMAGE(target, name, folder, "");
  }
  TImageDataBase preloaded(base_);
  preloaded.Preload(wanted);

  ASSERT_EQ(preloaded.IMGDB().size(), inTurn.IMGDB().size());
  for (std::size_t i = 0; i < inTurn.IMGDB().size(); ++i) {
    EXPECT_EQ(preloaded.IMGDB()[i].ImageName, inTurn.IMGDB()[i].ImageName) << i;
    EXPECT_EQ(preloaded.IMGDB()[i].ImagePath, inTurn.IMGDB()[i].ImagePath) << i;
    EXPECT_EQ(preloaded.IMGDB()[i].Image, inTurn.IMGDB()[i].Image) << i;
  }
  EXPECT_EQ(preloaded.IMGDB().size(), 3u);
}

// Pictures decoded on another thread join the store as they are asked for, and only while
// the store still looks in the folder they came from.
TEST_F(ImageDataBaseTest, BackgroundPreloadJoinsOnlyWhileTheFolderStays) {
  Picture("background/back.png", Filled(80, 60, Qt::blue));
  Picture("buttons/ok-1.png", Filled(10, 4, Qt::red));
  const QString other = QString::fromStdString((home_.Root() / "images" / "0407").string());
  QDir().mkpath(other + "/background");
  ASSERT_TRUE(Filled(8, 6, Qt::green).save(other + "/background/back.png", "PNG"));
  const std::vector<std::pair<QString, QString>> wanted{{"back.png", "background"}, {"ok-1.png", "buttons"}};

  TImageDataBase sameFolder(base_);
  sameFolder.PreloadInBackground(wanted);
  sameFolder.SetImageBasePath(base_ + "/");  // the same folder: nothing decoded is lost
  TvgBitmap back;
  ASSERT_TRUE(sameFolder.AssignIMAGE(back, "back.png", "background", ""));
  EXPECT_EQ(back.Image().size(), QSize(80, 60));
  EXPECT_EQ(sameFolder.IMAGE("ok-1.png", "").size(), QSize(10, 4));
  ASSERT_EQ(sameFolder.IMGDB().size(), 2u);
  EXPECT_EQ(sameFolder.IMGDB()[1].ImageName, "ok-1.png");
  sameFolder.PreloadInBackground({});  // what was taken is not cached twice
  EXPECT_EQ(sameFolder.IMGDB().size(), 2u);

  TImageDataBase moved(base_);
  moved.PreloadInBackground(wanted);
  moved.SetImageBasePath(other);
  ASSERT_TRUE(moved.AssignIMAGE(back, "back.png", "background", ""));
  EXPECT_EQ(back.Image().size(), QSize(8, 6));
  ASSERT_EQ(moved.IMGDB().size(), 1u);
  TvgBitmap ok;
  EXPECT_FALSE(moved.AssignIMAGE(ok, "ok-1.png", "buttons", ""));

  // A store that goes before its pictures are asked for waits for its thread.
  TImageDataBase ended(base_);
  ended.PreloadInBackground(wanted);
}

TEST(ShippedSkin, HoldsEveryPictureTheWindowsName) {
  TImageDataBase store(QString::fromStdString((platform::ProgramFolder() / "Images" / "0409").string()));
  const char* pictures[][2] = {
      {"background", "cfgMainback.png"}, {"background", "mouse-layout-front.png"},
      {"background", "mouse-layout-Side.png"}, {"background", "mouse-layout-Color.png"},
      {"background", "DB-CLICK-TEST-AREA.png"}, {"background", "dlg-back.png"}, {"background", "update-back.png"},
      {"controls", "Indicator-bar-back.png"}, {"controls", "Indicator-bar-back-sm.png"},
      {"controls", "dpi-indicator-x.png"}, {"controls", "dpi-indicator-y.png"}, {"controls", "checkbox-1.png"},
      {"controls", "checkbox-2.png"}, {"controls", "scroll-bar-top-button.png"},
      {"controls", "scroll-bar-bottom-button.png"}, {"controls", "macro-action-item-flag-down.png"},
      {"controls", "macro-action-item-flag-up.png"}, {"controls", "macro-action-item-mouse-flag-down.png"},
      {"controls", "macro-action-item-mouse-flag-up.png"}, {"controls", "macro-action-item-flag-delay.png"},
      {"controls", "myiconwarning.png"}, {"Buttons", "update-1.png"}, {"Buttons", "update-2.png"},
      {"buttons", "iconstart-1.png"}, {"buttons", "iconstart-2.png"}, {"buttons", "iconstop-1.png"},
      {"buttons", "iconstop-2.png"}};
  for (const auto& [folder, name] : pictures) {
    TvgBitmap target;
    store.AssignIMAGE(target, name, folder, "");
    EXPECT_FALSE(target.IsEmpty()) << folder << "/" << name;
  }
  for (const char* states : {"tabbutton", "ProfileButton", "ButtonAssign", "ok", "min", "Close", "Button", "ButtonTool"}) {
    for (int i = 1; i <= 3; ++i) {
      TvgBitmap target;
      store.AssignIMAGE(target, QString("%1-%2.png").arg(states).arg(i), "Buttons", "");
      EXPECT_FALSE(target.IsEmpty()) << states << "-" << i;
    }
  }
  EXPECT_FALSE(QImage(ResolvePathIgnoringCase(
                          QString::fromStdString((platform::ProgramFolder() / "images/0409/icons/logo.ico").string())))
                   .isNull());
}

}  // namespace
}  // namespace quorv
