// The private X server and window manager the X tests stand on: the server keeps what its
// clients left when the last of them goes (a server that resets then drops whoever is
// connecting at that moment), and a manager that cannot start says why, try by try.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

namespace {

TEST(PrivateDesktopX11, TheServerKeepsItsStateWhenItsLastClientGoes) {
  quorv::test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << xvfb.Error();
  Display* first = XOpenDisplay(xvfb.Display().c_str());
  ASSERT_NE(first, nullptr) << "the display did not take a client at once";
  const Atom mark = XInternAtom(first, "QUORV_TEST_MARK", False);
  const unsigned char value[] = "kept";
  XChangeProperty(first, DefaultRootWindow(first), mark, XA_STRING, 8, PropModeReplace, value, 4);
  XCloseDisplay(first);

  Display* second = XOpenDisplay(xvfb.Display().c_str());
  ASSERT_NE(second, nullptr);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(second, DefaultRootWindow(second), XInternAtom(second, "QUORV_TEST_MARK", False), 0, 8, False,
                     XA_STRING, &type, &format, &count, &after, &data);
  EXPECT_EQ(std::string(data ? reinterpret_cast<char*>(data) : "", count), "kept");
  if (data) XFree(data);
  XCloseDisplay(second);
}

TEST(PrivateDesktopX11, AManagerThatCannotStartSaysWhyAtEachTry) {
  quorv::test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << xvfb.Error();
  // Another manager holds the screen's manager selection: openbox gives up on it at once.
  Display* other = XOpenDisplay(xvfb.Display().c_str());
  ASSERT_NE(other, nullptr);
  const Window owner = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(other, XInternAtom(other, "WM_S0", False), owner, CurrentTime);
  XSync(other, False);

  quorv::test::WindowManager manager;
  EXPECT_FALSE(manager.Started());
  const std::string& why = manager.Error();
  EXPECT_NE(why.find("openbox did not start on " + xvfb.Display()), std::string::npos) << why;
  EXPECT_NE(why.find("try 3: openbox exited"), std::string::npos) << why;
  EXPECT_NE(why.find("already running"), std::string::npos) << "openbox's own words are missing: " << why;
  XCloseDisplay(other);
}

}  // namespace
