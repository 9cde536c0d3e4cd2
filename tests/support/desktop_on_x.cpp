#include "tests/support/desktop_on_x.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "tests/support/case_in_child.h"
#include "tests/support/child_process.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status...) must not reach the headers above.
#include <xcb/xcb.h>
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

// Qt reads the X server's events on a thread of its own and handles them when its event loop
// runs, so a key or click xdotool made may reach the window well after xdotool ended, however
// long a test waits by the clock. The X server sends a client its events in the order it
// made them: a property changed on a window of Qt's after the input comes back to Qt after
// that input, and once Qt has handled it, it has the input too.
class TInputSync : public QAbstractNativeEventFilter {
 public:
  TInputSync() {
    FWindow.create();
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~TInputSync() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == FWindow.winId() && change->atom == FAtom) FSeen = true;
    return false;
  }

  // Whether Qt handled everything the X server made before this call, within `timeout`.
  bool Sync(Display* display, std::chrono::milliseconds timeout) {
    if (!FAtom) FAtom = XInternAtom(display, "_QUORV_TEST_INPUT_SYNC", False);
    FSeen = false;
    const unsigned char value = 1;
    XChangeProperty(display, static_cast<Window>(FWindow.winId()), FAtom, XA_CARDINAL, 8, PropModeReplace, &value, 1);
    XSync(display, False);
    if (!WaitFor([&] { return FSeen; }, timeout)) return false;
    // The input Qt took from the X server reaches the widgets on the next turn of its loop.
    QCoreApplication::processEvents();
    return true;
  }

 private:
  QWindow FWindow;  // never shown: Qt takes property changes of every window it creates
  Atom FAtom = 0;
  bool FSeen = false;
};

TInputSync* InputSync() {
  static TInputSync* sync = nullptr;
  if (!sync && QGuiApplication::platformName() == QLatin1String("xcb")) {
    sync = new TInputSync;
    // Its window goes while Qt's connection to the X server is still there.
    qAddPostRoutine([] {
      delete sync;
      sync = nullptr;
    });
  }
  return sync;
}

// After xdotool: until Qt has the input, then its events for a little while.
void Settle(std::chrono::milliseconds pump) {
  if (TInputSync* sync = InputSync(); sync && XDisplay()) {
    Display* display = XDisplay();
    EXPECT_TRUE(sync->Sync(display, kWindowSystemWait))
        << "Qt did not get the X server's events within " << kWindowSystemWait.count() << " s";
  }
  PumpEvents(pump);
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
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWindowSystemWaitMs));
  ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); }, kWindowSystemWait));
  PumpEvents(100ms);
}

void PointerTo(QPoint global) {
  Xdotool("mousemove " + std::to_string(global.x()) + " " + std::to_string(global.y()));
  Settle(0ms);
  WaitFor([&] { return QCursor::pos() == global; }, 2s);
  PumpEvents(60ms);
}

void ClickAt(QPoint global) {
  PointerTo(global);
  Xdotool("click 1");
  Settle(80ms);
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
  if (WaitFor([&] { return !dialog->isVisible(); }, kWindowSystemWait)) return;
  ADD_FAILURE() << "a click on " << (button ? button->objectName().toStdString() : "no button")
                << " did not close " << dialog->objectName().toStdString();
  if (auto* modal = qobject_cast<QDialog*>(dialog)) modal->reject();
  else dialog->close();
}

void PressKeys(const std::string& keys) {
  Xdotool("key --delay 30 " + keys);
  Settle(80ms);
}

void TypeOnKeyboard(const std::string& text) {
  Xdotool("type --delay 30 '" + text + "'");
  Settle(80ms);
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

::testing::AssertionResult BothShowMinimized(const QWidget& window, bool minimized,
                                             std::chrono::milliseconds timeout) {
  const auto agree = [&] { return Iconic(window) == minimized && window.isMinimized() == minimized; };
  if (WaitFor(agree, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << window.objectName().toStdString() << " not shown "
                                       << (minimized ? "minimized" : "restored") << " within " << timeout.count()
                                       << " ms: the window manager has it " << (Iconic(window) ? "iconic" : "normal")
                                       << ", Qt has it " << (window.isMinimized() ? "minimized" : "not minimized");
}

}  // namespace quorv::test

void PrintTo(const QPoint& point, std::ostream* out) { *out << "(" << point.x() << ", " << point.y() << ")"; }
