#pragma once
// A test case run on a desktop of its own: a private X server with a real window manager
// (openbox), Qt's X platform, and the pointer and keyboard of the X server driven through
// its test extension (xdotool), as a person's mouse and keyboard would.
//
//   TEST(Something, OnADesktop) {
//     if (!quorv::test::RunOnDesktop()) return;  // the parent stops here
//     ...                                         // the child, on the desktop
//   }
#include <QPoint>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace quorv::test {

// How long a test waits for what the X server, the window manager or Qt report in their own
// time (a window shown, activated, minimized, an input arrived): a wait that ends as soon as
// the condition holds, with room for a machine whose cores are all busy.
inline constexpr std::chrono::seconds kWindowSystemWait{20};
inline constexpr int kWindowSystemWaitMs = 20000;

// Whether the desktop has a window manager: a test of what Qt and the X server do alone (a
// popup's pointer grab, windows placed where the program puts them) runs without one.
enum class WindowManagement { kOpenbox, kNone };

// In the test binary itself: starts the X server (and the window manager), runs the current
// test case again in a child process on Qt's X platform there and fails with the child's
// output when the child fails; returns false. In that child: returns true at once.
bool RunOnDesktop(WindowManagement management = WindowManagement::kOpenbox);
// True in that child (for a fixture that sets up only where the case runs).
bool OnDesktop();

// Shows `window`, makes it the active one and waits until the window system shows it so.
void ShowActive(QWidget& window);

// The pointer of the X server, moved and clicked as a mouse would.
void PointerTo(QPoint global);
void ClickAt(QPoint global);
// The middle of `widget` where the window system shows it on the screen.
QPoint ShownCentreOf(const QWidget* widget);
// A left click in the middle of `widget`, where the window system shows it.
void ClickOn(const QWidget* widget);
// Closes the dialog with a click on `button` as a person would; a dialog the click does not
// close fails the test and is closed by code, so a fault ends the test instead of hanging it.
void CloseByClick(QWidget* dialog, const QWidget* button);
// Keys typed on the X server's keyboard, in xdotool's names ("ctrl+a", "Return").
void PressKeys(const std::string& keys);
void TypeOnKeyboard(const std::string& text);

// Where the X server has the top-left corner of `window`'s native window, in screen
// coordinates: what the window system shows, whatever Qt believes.
QPoint WindowSystemPosition(const QWidget& window);
// The window `window` is transient for (WM_TRANSIENT_FOR), 0 for none.
unsigned long TransientFor(const QWidget& window);
// Whether the window manager has iconified the window (its WM_STATE).
bool Iconic(const QWidget& window);
// Asks the window manager to minimize or to activate (restore and raise) the window, as a
// taskbar does.
void MinimizeFromOutside(const QWidget& window);
void ActivateFromOutside(const QWidget& window);
// Runs Qt's events until the window manager (WM_STATE) and Qt (the window's state) both
// show `window` minimized, or both show it not minimized; the window system reports either
// in its own time, however busy the machine. A failure says what each of them showed.
::testing::AssertionResult BothShowMinimized(const QWidget& window, bool minimized,
                                             std::chrono::milliseconds timeout = kWindowSystemWait);

}  // namespace quorv::test

// Points in test messages as "(x, y)".
void PrintTo(const QPoint& point, std::ostream* out);
