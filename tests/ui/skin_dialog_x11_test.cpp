// Skinned dialogs on a real X screen without a compositing manager (the tests' Xvfb has
// none), looked at in the screen's own pixels: where translucency cannot show, no dialog
// may draw a black band in place of its translucent margin.
//
// The test runs itself again as a child on the X display with Qt's xcb platform (the
// suite's own application is on the offscreen platform, which has no screen to look at).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>

#include "ui/dialogs/message_dialog.h"
#include "ui/controls/skin_label.h"
#include "ui/image_data_base.h"
#include "tests/support/case_in_child.h"
#include "tests/support/child_process.h"
#include "tests/support/test_home.h"
#include "tests/support/x_screen.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status...) must not reach the headers above.
#include <X11/Xlib.h>

namespace quorv {
namespace {

using namespace std::chrono_literals;

constexpr unsigned long kRootColour = 0x00C000;  // what lies under the dialog: plain green

// The colour of every pixel of `area` on the screen, as 0xRRGGBB, read from the root window.
std::vector<unsigned long> ScreenPixels(const QRect& area) {
  std::vector<unsigned long> pixels;
  if (Display* display = XOpenDisplay(nullptr)) {
    pixels = test::ScreenPixels(display, area.x(), area.y(), area.width(), area.height());
    XCloseDisplay(display);
  }
  return pixels;
}

// In the child, on the X display: a message dialog over the green screen.
void LookAtADialogOnTheScreen() {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  TFrmDialog dialog(ImageDataBase());
  dialog.LabelText->setText(QStringLiteral("TEXT"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  test::PumpEvents(500ms);
  const QRect frame = dialog.frameGeometry();
  ASSERT_EQ(frame.size(), QSize(478, 292));
  const std::vector<unsigned long> pixels = ScreenPixels(frame);
  ASSERT_EQ(pixels.size(), static_cast<std::size_t>(frame.width() * frame.height()));
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * frame.width() + x)]; };
  // The margin, 5 pixels all round: the screen beneath shows, nothing black is drawn there.
  int black = 0, covered = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const bool margin = x < 5 || y < 5 || x >= frame.width() - 5 || y >= frame.height() - 5;
      if (!margin) continue;
      black += at(x, y) == 0;
      covered += at(x, y) != kRootColour;
    }
  }
  EXPECT_EQ(black, 0) << "pixels of a black band in the margin";
  EXPECT_EQ(covered, 0) << "margin pixels that hide the screen beneath";
  // The dialog itself is drawn: its background picture covers the green inside the margin.
  EXPECT_NE(at(frame.width() / 2, 20), kRootColour);
  EXPECT_NE(at(10, frame.height() / 2), kRootColour);
}

TEST(SkinDialogOnX, NoBlackBandWhereTheScreenHasNoCompositingManager) {
  if (test::InCaseChild()) return LookAtADialogOnTheScreen();
  test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << "no X server: " << xvfb.Error();
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XSetWindowBackground(display, DefaultRootWindow(display), kRootColour);
  XClearWindow(display, DefaultRootWindow(display));
  XSync(display, False);  // kept open: the server would reset when its last client goes

  test::RunCaseInChild({{"QT_QPA_PLATFORM", "xcb"}}, 60s);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace quorv
