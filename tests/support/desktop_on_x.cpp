#include "tests/support/desktop_on_x.h"

#include <QCursor>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "tests/support/case_in_child.h"
#include "tests/support/child_process.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status...) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorv::test {
namespace {

using namespace std::chrono_literals;

void Xdotool(const std::string& arguments) {
  EXPECT_EQ(RunShell("xdotool " + arguments), 0) << "xdotool " << arguments;
}

std::string WindowId(const QWidget& window) { return std::to_string(static_cast<unsigned long>(window.winId())); }

// One connection for the looks at the X server's own records; Qt's stays Qt's.
Display* XDisplay() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

}  // namespace

bool OnDesktop() { return InCaseChild(); }

bool RunOnDesktop(WindowManagement management) {
  if (OnDesktop()) return true;
  XvfbServer xvfb;
  if (!xvfb.Started()) {
    ADD_FAILURE() << "no X server: " << xvfb.Error();
    return false;
  }
  std::optional<WindowManager> manager;
  if (management == WindowManagement::kOpenbox && !manager.emplace().Started()) {
    ADD_FAILURE() << "no window manager: " << manager->Error();
    return false;
  }
  if (RunShell("command -v xdotool >/dev/null") != 0) {
    ADD_FAILURE() << "xdotool is not installed";
    return false;
  }
  RunCaseInChild({{"QT_QPA_PLATFORM", "xcb"}}, 110s);
  return false;
}

void ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }, 5s));
  PumpEvents(100ms);
}

void PointerTo(QPoint global) {
  Xdotool("mousemove " + std::to_string(global.x()) + " " + std::to_string(global.y()));
  WaitFor([&] { return QCursor::pos() == global; }, 2s);
  PumpEvents(60ms);
}

void ClickAt(QPoint global) {
  PointerTo(global);
  Xdotool("click 1");
  PumpEvents(80ms);
}

QPoint ShownCentreOf(const QWidget* widget) {
  const QWidget* window = widget->window();
  return WindowSystemPosition(*window) + widget->mapTo(window, widget->rect().center());
}

void ClickOn(const QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  ClickAt(ShownCentreOf(widget));
}

void CloseByClick(QWidget* dialog, const QWidget* button) {
  ClickOn(button);
  if (WaitFor([&] { return !dialog->isVisible(); }, 3s)) return;
  ADD_FAILURE() << "a click on " << (button ? button->objectName().toStdString() : "no button")
                << " did not close " << dialog->objectName().toStdString();
  if (auto* modal = qobject_cast<QDialog*>(dialog)) modal->reject();
  else dialog->close();
}

void PressKeys(const std::string& keys) {
  Xdotool("key --delay 30 " + keys);
  PumpEvents(80ms);
}

void TypeOnKeyboard(const std::string& text) {
  Xdotool("type --delay 30 '" + text + "'");
  PumpEvents(80ms);
}

QPoint WindowSystemPosition(const QWidget& window) {
  Display* display = XDisplay();
  if (!display) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, static_cast<Window>(window.winId()), DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y};
}

unsigned long TransientFor(const QWidget& window) {
  Display* display = XDisplay();
  Window owner = 0;
  if (!display || !XGetTransientForHint(display, static_cast<Window>(window.winId()), &owner)) return 0;
  return owner;
}

bool Iconic(const QWidget& window) {
  Display* display = XDisplay();
  if (!display) return false;
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool iconic = false;
  if (XGetWindowProperty(display, static_cast<Window>(window.winId()), wmState, 0, 2, False, wmState, &type, &format,
                         &count, &after, &data) == Success &&
      data && count >= 1 && format == 32) {
    iconic = reinterpret_cast<long*>(data)[0] == IconicState;
  }
  if (data) XFree(data);
  return iconic;
}

void MinimizeFromOutside(const QWidget& window) {
  Xdotool("windowminimize " + WindowId(window));
  PumpEvents(80ms);
}

void ActivateFromOutside(const QWidget& window) {
  Xdotool("windowactivate " + WindowId(window));
  PumpEvents(80ms);
}

}  // namespace quorv::test

void PrintTo(const QPoint& point, std::ostream* out) { *out << "(" << point.x() << ", " << point.y() << ")"; }
