// The played left click on a private X server: it reaches the window it is meant for and
// moves the pointer there, and it is refused, with the pointer left alone, where another
// window lies on top or the point is outside the window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/pointer_click.h"
#include "tests/support/xvfb_server.h"

namespace {

struct Pointer {
  int x = -1;
  int y = -1;
};

Pointer PointerOf(Display* display) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  return {rootX, rootY};
}

Window MakeWindow(Display* display, int x, int y, int width, int height) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = ButtonPressMask | ButtonReleaseMask;
  const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  return window;
}

// The button events `window` received within `wait`: 'p' for a press, 'r' for a release.
std::vector<char> ButtonEvents(Display* display, Window window, std::chrono::milliseconds wait) {
  std::vector<char> seen;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    XEvent event;
    while (XCheckWindowEvent(display, window, ButtonPressMask | ButtonReleaseMask, &event)) {
      if (event.xbutton.button == Button1) seen.push_back(event.type == ButtonPress ? 'p' : 'r');
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return seen;
}

TEST(PointerClickX11, ClicksOnlyWhereTheWindowIsOnTop) {
  quorv::test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << xvfb.Error();
  Display* display = XOpenDisplay(xvfb.Display().c_str());
  ASSERT_NE(display, nullptr);
  const Window target = MakeWindow(display, 100, 100, 200, 100);
  const Window cover = MakeWindow(display, 200, 120, 60, 40);  // on top of part of the target
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 10, 10);
  XSync(display, False);

  const struct {
    const char* what;
    Window window;
    int x, y;
  } refused[] = {
      {"under another window", target, 210, 130},
      {"outside the window", target, 320, 130},
      {"no window", 0, 120, 110},
      {"not a window", 0x7fffff0, 120, 110},
      {"the root", DefaultRootWindow(display), 5, 5},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(quorv::platform::ClickLeftOnWindowAt(c.window, c.x, c.y)) << c.what;
    const Pointer at = PointerOf(display);
    EXPECT_EQ(at.x, 10) << c.what;
    EXPECT_EQ(at.y, 10) << c.what;
  }
  EXPECT_TRUE(ButtonEvents(display, target, std::chrono::milliseconds(100)).empty());
  EXPECT_TRUE(ButtonEvents(display, cover, std::chrono::milliseconds(10)).empty());

  EXPECT_TRUE(quorv::platform::ClickLeftOnWindowAt(target, 120, 110));
  const Pointer at = PointerOf(display);
  EXPECT_EQ(at.x, 120);
  EXPECT_EQ(at.y, 110);
  EXPECT_EQ(ButtonEvents(display, target, std::chrono::milliseconds(200)), (std::vector<char>{'p', 'r'}));
  EXPECT_TRUE(ButtonEvents(display, cover, std::chrono::milliseconds(10)).empty());

  // Without a display nothing is done.
  const std::string saved = std::getenv("DISPLAY");
  unsetenv("DISPLAY");
  EXPECT_FALSE(quorv::platform::ClickLeftOnWindowAt(target, 120, 110));
  setenv("DISPLAY", saved.c_str(), 1);
  XCloseDisplay(display);
}

}  // namespace
