// Renders each page of the main window to a PNG in the build folder
// (build/screenshots/main_form_<page>.png) for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "ui/controls/skin_tab_control.h"
#include "tests/config/main_form_support.h"

namespace quorv {
namespace {

TEST(MainFormScreenshot, EachPageRendersToAPng) {
  test::MainFormFixture f([](TDM& dm) {
    // Something to look at on the lights page.
    dm.FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {0xFF, 0x20, 0x30, 3, 3, 0};
  });
  f.Window->show();
  f.Window->ListBoxMouseTestPaint();
  const QString folder = QStringLiteral(QUORV_PROGRAM_DIR "/../screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  const char* names[] = {"general", "dpi", "light", "info"};
  for (int page = 0; page < 4; ++page) {
    f.Window->SelectMainTab(page);
    QCoreApplication::processEvents();
    const QImage image = f.Window->grab().toImage();
    EXPECT_EQ(image.size(), QSize(801, 638));
    const QString path = folder + QStringLiteral("/main_form_%1.png").arg(QString::fromLatin1(names[page]));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
  }
}

}  // namespace
}  // namespace quorv
