// QUORV as a program on an X screen without a compositing manager, started with the
// Documents folder's "Profile" a plain file: it tells the folder at start in its skinned
// report window, which draws no black band where its translucent margin would be, and an
// APPLY clicked on the screen reports the profile files as not saved and sends the mouse
// nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/program_constants.h"
#include "platform/window_messages.h"
#include "tests/support/child_process.h"
#include "tests/support/test_home.h"
#include "tests/support/virtual_mouse_process.h"
#include "tests/support/x_screen.h"
#include "tests/support/xvfb_server.h"

// Last: Xlib's macros (None, Status...) must not reach the headers above.
#include <X11/Xlib.h>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kDialogWidth = 478, kDialogHeight = 292, kMargin = 5;

using test::ShownWindow;
using test::TopLevelOfSize;

bool Viewable(Display* display, Window window) {
  XWindowAttributes a{};
  return XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
}

std::vector<unsigned long> Pixels(Display* display, const ShownWindow& area) {
  return test::ScreenPixels(display, area.X, area.Y, area.Width, area.Height);
}

bool InMargin(int x, int y) {
  return x < kMargin || y < kMargin || x >= kDialogWidth - kMargin || y >= kDialogHeight - kMargin;
}

void ClickAt(int x, int y) {
  test::RunShell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ProfileFolderProgram, AFolderThatIsAFileIsToldInAReportWithoutBlackBandAndApplySavesNothing) {
  test::XvfbServer xvfb;
  if (!xvfb.Started()) GTEST_SKIP() << "no X server: " << xvfb.Error();
  if (test::RunShell("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  // A window may go between listing and asking: that is no failure of the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* display = XOpenDisplay(nullptr);  // held open: the server resets when its last client goes
  ASSERT_NE(display, nullptr);
  test::TestHome home;
  const fs::path folder = home.Documents() / "Profile";
  test::WriteFileBytes(folder, "not a folder");
  test::VirtualMouseProcess mouse;

  // A stand-in monitor, so that QUORV raises it instead of starting the real one.
  const std::string log = (home.Root() / "quorv.log").string();
  test::ChildProcess monitor({(fs::path(QUORV_TEST_PROGRAM_DIR) / "quorv_bus_peer").string(), "--class",
                              MonitorWindowClassName, "--log", (home.Root() / "monitor.log").string()});
  ASSERT_TRUE(test::WaitFor([] { return platform::FindWindow(MonitorWindowClassName); }, 10s));
  std::optional<test::ChildProcess> config;
  {
    const test::ScopedEnvironment xcb("QT_QPA_PLATFORM", "xcb");
    const test::ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    config.emplace(std::vector<std::string>{(fs::path(QUORV_PROGRAM_DIR) / "QUORV").string()}, log);
  }
  std::optional<ShownWindow> window;
  ASSERT_TRUE(test::WaitFor([&] { return (window = TopLevelOfSize(display, 801, 638)).has_value(); }, 20s))
      << test::ReadTextFile(log);

  // Each report at start, taken from the screen, then closed with its OK; the reports stand
  // one after the other at the same place.
  std::vector<std::pair<ShownWindow, std::vector<unsigned long>>> shown;
  while (shown.size() < 4 &&
         test::WaitFor([&] { return TopLevelOfSize(display, kDialogWidth, kDialogHeight).has_value(); }, 5s)) {
    test::PumpEvents(500ms);  // drawn
    const ShownWindow dialog = *TopLevelOfSize(display, kDialogWidth, kDialogHeight);
    shown.emplace_back(dialog, Pixels(display, dialog));
    ClickAt(dialog.X + kMargin + 130 + 47, dialog.Y + kMargin + 210 + 17);  // OK
    ASSERT_TRUE(test::WaitFor([&] { return !Viewable(display, dialog.Id); }, 5s));
  }
  test::PumpEvents(300ms);
  // The margin shows what lies beneath, as the screen shows it once the reports are closed.
  for (std::size_t r = 0; r < shown.size(); ++r) {
    const std::vector<unsigned long> beneath = Pixels(display, shown[r].first);
    ASSERT_EQ(shown[r].second.size(), beneath.size());
    int differing = 0, black = 0;
    for (int y = 0; y < kDialogHeight; ++y) {
      for (int x = 0; x < kDialogWidth; ++x) {
        if (!InMargin(x, y)) continue;
        const std::size_t at = static_cast<std::size_t>(y * kDialogWidth + x);
        differing += shown[r].second[at] != beneath[at];
        black += shown[r].second[at] == 0 && beneath[at] != 0;
      }
    }
    EXPECT_EQ(black, 0) << "margin pixels drawn black, report " << r;
    EXPECT_EQ(differing, 0) << "margin pixels that hide what lies beneath, report " << r;
  }
  const std::size_t reports = shown.size();
  EXPECT_GE(reports, 1u);
  const std::string named = folder.string() + "/: " + std::strerror(ENOTDIR);
  EXPECT_TRUE(Contains(test::ReadTextFile(log), "cannot make the profile folder " + named)) << test::ReadTextFile(log);

  // APPLY, clicked on the screen once the mouse has arrived.
  test::PumpEvents(2s);
  mouse.Log(true);
  ClickAt(window->X + 447 + 53, window->Y + 586 + 17);
  ASSERT_TRUE(test::WaitFor([&] { return TopLevelOfSize(display, kDialogWidth, kDialogHeight).has_value(); }, 10s))
      << test::ReadTextFile(log);
  const std::string told = test::ReadTextFile(log);
  for (int p = 1; p <= 5; ++p) {
    EXPECT_TRUE(Contains(told, "cannot save Profile" + std::to_string(p) + ".pfd (file): cannot use the folder " + named))
        << p << "\n" << told;
  }
  EXPECT_TRUE(mouse.Log().empty()) << "nothing reaches the mouse that the store does not hold";
  EXPECT_TRUE(config->Running());
  config->Stop(SIGTERM);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace quorv
