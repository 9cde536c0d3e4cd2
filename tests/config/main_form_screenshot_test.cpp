// Each page of the main window drawn to a PNG in the build folder
// (build/screenshots/main_form_<page>.png) for a person to look at, and what the picture
// shows checked: every text of the page in its place, the page's own controls, the chosen
// tab apart from the others.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_color_quad.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_swatch.h"
#include "ui/controls/skin_tab_control.h"
#include "tests/config/main_form_support.h"
#include "tests/support/drawn_texts.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

bool IsRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90; }

QRect PlaceIn(QWidget* window, QWidget* control) { return {control->mapTo(window, QPoint(0, 0)), control->size()}; }

TEST(MainFormScreenshot, EachPageShowsItsControlsAndTexts) {
  test::MainFormFixture f([](TDM& dm) {
    // Something to look at on the lights page.
    dm.FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {0xFF, 0x20, 0x30, 3, 3, 0};
  });
  TQUORVCFGMAIN& w = *f.Window;
  w.show();
  w.ListBoxMouseTestPaint();
  const QString folder = QStringLiteral(QUORV_PROGRAM_DIR "/../screenshots");
  ASSERT_TRUE(QDir().mkpath(folder));
  const char* names[] = {"general", "dpi", "light", "info"};
  const QRect pageArea = PlaceIn(&w, w.TabControlMain);
  std::vector<QImage> pages;
  for (int page = 0; page < 4; ++page) {
    w.SelectMainTab(page);
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    ASSERT_EQ(image.size(), QSize(801, 638));
    const QString path = folder + QStringLiteral("/main_form_%1.png").arg(QString::fromLatin1(names[page]));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    EXPECT_EQ(QImage(path).convertToFormat(image.format()), image) << path.toStdString();

    // Every caption, label and number of the page and the window is on the picture.
    const QStringList missing =
        test::TextsNotDrawn(&w, image, [](QWidget* control) { return qobject_cast<TSkinSwatch*>(control) != nullptr; });
    EXPECT_TRUE(missing.isEmpty()) << names[page] << ": " << missing.join(", ").toStdString();
    // The chosen tab, and it alone, is underlined in red.
    for (int t = 0; t < 4; ++t) {
      const QRect tab = PlaceIn(&w, w.TabControlMain->PageButton(t));
      const QRect underline(tab.left(), tab.bottom() - 3, tab.width(), 4);
      int red = 0;
      for (int y = underline.top(); y <= underline.bottom(); ++y)
        for (int x = underline.left(); x <= underline.right(); ++x) red += IsRed(image.pixel(x, y)) ? 1 : 0;
      if (t == page) {
        EXPECT_GT(red, tab.width()) << names[page] << ": tab " << t;
      } else {
        EXPECT_EQ(red, 0) << names[page] << ": tab " << t;
      }
    }
    pages.push_back(image.copy(pageArea));
  }
  // Four different pages.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(pages[a], pages[b]) << names[a] << " " << names[b];

  // Page by page, the controls that carry no text: the seven light colours in their
  // own colours, and the mouse picture on the first page.
  for (TSkinSwatch* swatch : w.findChildren<TSkinSwatch*>()) {
    const QRect place = PlaceIn(w.TabControlMain, swatch);
    const QRect middle(place.center() - QPoint(4, 4), QSize(8, 8));
    EXPECT_EQ(test::PixelsUnlike(pages[2], middle, swatch->Fill()), 0) << swatch->objectName().toStdString();
    EXPECT_GT(test::PixelsUnlike(pages[0], middle, swatch->Fill()), 0) << swatch->objectName().toStdString();
  }
  const QRect mouse = PlaceIn(w.TabControlMain, w.ImageMouseLayoutFront);
  const QRgb corner = pages[0].pixel(mouse.topLeft());
  EXPECT_GT(test::PixelsUnlike(pages[0], mouse, corner), mouse.width() * mouse.height() / 10);
}

// What the light page shows of the light: the mouse picture glows in the light's colour only
// while the light is on, and the swatch of the chosen colour is marked, as a person clicks
// through the page.
TEST(MainFormScreenshot, TheLightPageGlowsOnlyWhenTheLightIsOnAndMarksTheChosenColour) {
  const test::TestHome home;  // the clicks store the light
  test::MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {0xFF, 0x00, 0x00, 3, 0, 0}; });
  TQUORVCFGMAIN& w = *f.Window;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTest::mouseClick(w.BtnColor, Qt::LeftButton, {}, w.BtnColor->rect().center());
  ASSERT_EQ(w.TabControlMain->TabIndex(), 2);

  const auto click = [](QWidget* control, QPoint at = {}) {
    QTest::mouseClick(control, Qt::LeftButton, {}, at.isNull() ? control->rect().center() : at);
    QCoreApplication::processEvents();
  };
  // Pixels of the glow behind the picture in the colour `like`.
  const auto glowing = [&w](bool (*like)(QRgb)) {
    const QImage shot = w.grab().toImage();
    const QRect place = PlaceIn(&w, w.RectMouseColorLayoutBackColor);
    int lit = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
      for (int x = place.left(); x <= place.right(); ++x) lit += like(shot.pixel(x, y)) ? 1 : 0;
    return lit;
  };
  // The swatches whose edge is ringed in white.
  const auto marked = [&w] {
    const QImage shot = w.grab().toImage();
    std::vector<QString> ringed;
    for (TSkinSwatch* swatch : w.LightSwatches) {
      const QPoint edge = PlaceIn(&w, swatch).topLeft() + QPoint(1, swatch->height() / 2);
      if (qGray(shot.pixel(edge)) > 220) ringed.push_back(swatch->objectName());
    }
    return ringed;
  };
  const auto isGreen = [](QRgb p) { return qGreen(p) > 150 && qRed(p) < 90 && qBlue(p) < 90; };

  EXPECT_GT(glowing(IsRed), 100) << "red, full brightness";
  EXPECT_EQ(marked(), std::vector<QString>{"Rectangle36"});

  const QPoint indicator(8, w.RadioLevelOff->height() / 2);
  click(w.RadioLevelOff, indicator);
  EXPECT_EQ(glowing(IsRed), 0) << "a light that is off";
  EXPECT_EQ(marked(), std::vector<QString>{"Rectangle36"}) << "its colour stays chosen";

  click(w.LightSwatches[3]);  // green
  EXPECT_EQ(glowing(isGreen), 0) << "still off";
  EXPECT_EQ(marked(), std::vector<QString>{"Rectangle40"});

  click(w.RadioLevelLow, indicator);
  EXPECT_GT(glowing(isGreen), 100) << "on again, in green";

  // A colour of the panel that no swatch has marks none.
  const QPoint custom(w.ColorQuadSelect->width() / 3, w.ColorQuadSelect->height() / 3);
  click(w.ColorQuadSelect, custom);
  EXPECT_TRUE(marked().empty());
}

}  // namespace
}  // namespace quorv
