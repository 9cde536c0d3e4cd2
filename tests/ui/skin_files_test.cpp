// The skin's files as the windows read them: what is in place of a picture, an icon or the
// style sheet and cannot be read leaves the built-in look (or what was there before) and is
// never waited on; the icon and the style sheet are told once, a picture is only logged.
// Real files are decoded as Qt would decode them itself.
#include "ui/skin_files.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/image_data_base.h"
#include "platform/optional_files.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

namespace fs = std::filesystem;

QImage Filled(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// Something that cannot be read, planted where a skin file is expected.
struct Planted {
  const char* kind;
  std::function<void(const fs::path&)> plant;
};

const Planted kUnreadable[] = {
    {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    {"link to a pipe",
     [](const fs::path& p) {
       ASSERT_EQ(::mkfifo((p.string() + ".fifo").c_str(), 0600), 0);
       fs::create_symlink(p.string() + ".fifo", p);
     }},
    {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    {"1 GiB sparse file",
     [](const fs::path& p) {
       const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
       ASSERT_GE(fd, 0);
       ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
       ::close(fd);
     }},
};

// Leaves the program-wide notes as it found them: empty.
class SkinFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ForgetUnreadableFilesForTesting();
    base_ = QString::fromStdString((home_.Root() / "images" / "0409").string());
    QDir().mkpath(base_ + "/buttons");
  }
  void TearDown() override { platform::ForgetUnreadableFilesForTesting(); }
  fs::path PathIn(const QString& relative) const { return fs::path((base_ + "/" + relative).toStdString()); }

  test::TestHome home_;
  QString base_;
};

TEST_F(SkinFiles, APictureThatCannotBeReadLeavesTheTargetWhetherAskedForOrDecodedAhead) {
  for (const Planted& planted : kUnreadable) {
    SCOPED_TRACE(planted.kind);
    const QString name = QStringLiteral("ok-1.png");
    fs::remove_all(PathIn("buttons/" + name));
    planted.plant(PathIn("buttons/" + name));
    // Asked for; decoded ahead on the store's threads; decoded on a thread of its own.
    for (int way = 0; way < 3; ++way) {
      TImageDataBase store(base_);
      if (way == 1) store.Preload({{name, "buttons"}});
      if (way == 2) store.PreloadInBackground({{name, "buttons"}});
      TvgBitmap target;
      target.Assign(Filled(3, 3, Qt::green));
      EXPECT_FALSE(store.AssignIMAGE(target, name, "buttons", "")) << way;
      EXPECT_EQ(target.Image(), Filled(3, 3, Qt::green)) << way;
      EXPECT_TRUE(store.IMGDB().empty()) << way;
    }
    EXPECT_TRUE(platform::TakeUnreadableFiles().empty()) << "a picture is skipped without a word to the user";
    platform::ForgetUnreadableFilesForTesting();
    fs::remove(PathIn("buttons/" + name).string() + ".fifo");
  }
}

TEST_F(SkinFiles, PicturesAndIconsAreDecodedFromTheBytesReadWhateverTheirSuffixSays) {
  ASSERT_TRUE(Filled(7, 5, Qt::red).save(base_ + "/buttons/ok-1.png", "PNG"));
  EXPECT_EQ(ReadSkinPicture(base_ + "/buttons/ok-1.png"), Filled(7, 5, Qt::red));
  // A picture saved under another format's suffix is still found by its contents.
  ASSERT_TRUE(Filled(4, 4, Qt::blue).save(base_ + "/buttons/really-a-png.bmp", "PNG"));
  EXPECT_EQ(ReadSkinPicture(base_ + "/buttons/really-a-png.bmp").size(), QSize(4, 4));
  EXPECT_TRUE(ReadSkinPicture(base_ + "/buttons/missing.png").isNull());

  // An icon file carries one picture per size; the icon keeps each of them.
  const QString ico = base_ + "/logo.ico";
  {
    QImageWriter writer(ico, "ico");
    ASSERT_TRUE(writer.canWrite()) << "no icon format plugin";
    ASSERT_TRUE(writer.write(Filled(16, 16, Qt::red)));
  }
  const QIcon icon = ReadSkinIcon(ico);
  ASSERT_FALSE(icon.isNull());
  EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
  EXPECT_TRUE(ReadSkinIcon(base_ + "/missing.ico").isNull());
  EXPECT_TRUE(platform::TakeUnreadableFiles().empty()) << "nothing unreadable: nothing told";
}

TEST_F(SkinFiles, AnIconOrStyleSheetThatCannotBeReadIsToldAndChangesNothing) {
  for (const Planted& planted : kUnreadable) {
    SCOPED_TRACE(planted.kind);
    const fs::path ico = PathIn("logo.ico");
    const fs::path sheet = PathIn("ui.vgstyle");
    for (const fs::path& path : {ico, sheet}) {
      fs::remove_all(path);
      planted.plant(path);
    }
    EXPECT_TRUE(ReadSkinIcon(QString::fromStdString(ico.string())).isNull());
    EXPECT_FALSE(ReadSkinStyleSheetFile(QString::fromStdString(sheet.string())));
    const std::vector<std::string> told = platform::TakeUnreadableFiles();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("logo.ico"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("the built-in icon is used"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("ui.vgstyle"), std::string::npos) << told[1];
    EXPECT_NE(told[1].find("the built-in look is used"), std::string::npos) << told[1];
    platform::ForgetUnreadableFilesForTesting();
    for (const fs::path& path : {ico, sheet}) fs::remove(path.string() + ".fifo");
  }
}

// A style sheet's url() would be opened by Qt itself, by path: each picture it names is read
// through the checked read instead, once, and named in memory; a name that is not a picture
// the program may read is emptied and logged (nothing there is not logged), never told;
// resources of the program and the rest of the sheet stay as they were.
TEST_F(SkinFiles, AStyleSheetNamesOnlyPicturesHeldInMemory) {
  const fs::path dir = PathIn("sheet");
  fs::create_directory(dir);
  ASSERT_TRUE(Filled(2, 2, Qt::red).save(QString::fromStdString((dir / "good.png").string()), "PNG"));
  ASSERT_TRUE(Filled(2, 2, Qt::blue).save(QString::fromStdString((dir / "other.png").string()), "PNG"));
  test::WriteFileBytes(dir / "notes.png", "not a picture");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "elsewhere.fifo").c_str(), 0600), 0);
  fs::create_symlink(dir / "elsewhere.fifo", dir / "link");
  fs::create_directory(dir / "folder");
  // Relative names are taken from the working folder, which the test leaves as it found it.
  struct KeepWorkingFolder {
    QString previous = QDir::currentPath();
    ~KeepWorkingFolder() { QDir::setCurrent(previous); }
  } keepWorkingFolder;
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.string())));

  struct Case {
    const char* what;
    const char* sheet;  // "@" stands for the folder of the files
    const char* safe;   // "#" stands for the folder in memory of this sheet's pictures
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {"picture, bare", "QLabel { image: url(@/good.png); }", "QLabel { image: url(#/0.png); }", {}},
      {"picture, quoted", "QLabel { image: url( \"@/good.png\" ); }", "QLabel { image: url(#/0.png); }", {}},
      {"picture, relative", "QLabel { image: url('good.png'); }", "QLabel { image: url(#/0.png); }", {}},
      {"resource", "QLabel { image: url(:/images/x.png); }", "QLabel { image: url(:/images/x.png); }", {}},
      {"nothing", "QLabel { image: url(); }", "QLabel { image: url(); }", {}},
      {"pipe, bare", "QLabel { image: url(@/pipe); }", "QLabel { image: url(); }", {"pipe"}},
      {"pipe, relative and quoted", "QLabel { image: URL(\"pipe\") }", "QLabel { image: url() }", {"pipe"}},
      {"link to a pipe", "QLabel { image: url('@/link'); }", "QLabel { image: url(); }", {"link"}},
      {"folder", "QLabel { image: url(@/folder); }", "QLabel { image: url(); }", {"folder"}},
      {"not a picture", "QLabel { image: url(@/notes.png); }", "QLabel { image: url(); }", {"notes.png"}},
      {"missing", "QLabel { image: url(@/missing.png); }", "QLabel { image: url(); }", {}},
      {"escape", "QLabel { image: url(\"@/go\\od.png\"); }", "QLabel { image: url(); }", {}},
      {"escaped line break", "QLabel { image: url(\"@/go\\\nod.png\"); }", "QLabel { image: url(); }", {}},
      {"a form not read here", "QLabel { image: url(@/good.png x); }", "QLabel { image: url()@/good.png x); }", {}},
      {"several in one rule",
       "QPushButton { border-image: url(@/pipe) 4; image: url(\"@/good.png\");\n background: url('@/folder') #000; "
       "icon: url(@/other.png), url(good.png); }",
       "QPushButton { border-image: url() 4; image: url(#/0.png);\n background: url() #000; icon: url(#/1.png), "
       "url(#/0.png); }",
       {"pipe", "folder"}},
  };
  const auto in = [&dir](const char* text) {
    return QString::fromUtf8(text).replace(u'@', QString::fromStdString(dir.string()));
  };
  static const QRegularExpression kMemory(QStringLiteral(":/quorv-memory-[0-9a-f]+/"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::testing::internal::CaptureStderr();
    const QString safe = WithSheetPicturesInMemory(in(c.sheet));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(QString(safe).replace(kMemory, QStringLiteral("#/")).toStdString(), in(c.safe).toStdString());
    EXPECT_TRUE(platform::TakeUnreadableFiles().empty()) << "a picture is never told";
    for (const std::string& name : c.logged) EXPECT_NE(log.find(name + " ("), std::string::npos) << log;
    if (c.logged.empty()) {
      EXPECT_EQ(log, "");
    }
    platform::ForgetUnreadableFilesForTesting();
  }
}

// What the sheet names is read as the sheet is read: a picture swapped for a pipe afterwards
// is not opened when a control is drawn, and the control shows the picture read.
TEST_F(SkinFiles, AControlDrawsTheSheetsPictureFromMemoryWhateverIsOnDiskLater) {
  const fs::path picture = PathIn("sheet-picture.png");
  ASSERT_TRUE(Filled(4, 4, Qt::red).save(QString::fromStdString(picture.string()), "PNG"));
  const fs::path sheetFile = PathIn("ui.vgstyle");
  test::WriteFileBytes(sheetFile, "QWidget#probe { border-image: url(\"" + picture.string() + "\") 0; }");
  const std::optional<QString> sheet = ReadSkinStyleSheetFile(QString::fromStdString(sheetFile.string()));
  ASSERT_TRUE(sheet);
  // Read again from the same files, the sheet is the same text: a window need not be restyled.
  EXPECT_EQ(ReadSkinStyleSheetFile(QString::fromStdString(sheetFile.string())), sheet);
  fs::remove(picture);
  ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);

  QWidget probe;
  probe.setObjectName(QStringLiteral("probe"));
  probe.setAttribute(Qt::WA_StyledBackground);
  probe.resize(20, 20);
  probe.setStyleSheet(*sheet);
  const QImage drawn = probe.grab().toImage();
  EXPECT_EQ(drawn.pixelColor(10, 10), QColor(Qt::red)) << sheet->toStdString();
  EXPECT_TRUE(platform::TakeUnreadableFiles().empty());
}

}  // namespace
}  // namespace quorv
