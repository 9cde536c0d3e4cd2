// The system mouse settings layer: values kept per user in the registry store, the
// Windows call shapes, the double-click sink, and the X server's pointer control.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "platform/registry.h"
#include "platform/system_mouse_settings.h"
#include "tests/support/test_home.h"
#include "tests/support/xvfb_server.h"

namespace quorv::platform {
namespace {

// Setting and reading through one StoredMouseSettings, then reading from a second one, shows that
// values go to a shared store and that refused values neither change it nor reach the callbacks.
TEST(SystemMouseSettingsTest, StoredValuesAreSharedRefusedValuesChangeNothing) {
  test::TestHome home;  // a store without the values other cases left
  // With DISPLAY cleared, no X server is in reach in this case.
  test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
  std::vector<std::uint32_t> sunk, lines;
  // The first callback is handed each double-click time that takes effect, the second each wheel
  // scroll line count.
  StoredMouseSettings config([&](std::uint32_t ms) { sunk.push_back(ms); },
                             [&](std::uint32_t n) { lines.push_back(n); });
  EXPECT_EQ(config.Acceleration(), kDefaultMouseAcceleration);
  EXPECT_EQ(config.PointerSpeed(), 10);
  EXPECT_EQ(config.WheelScrollLines(), 3u);
  EXPECT_EQ(config.DoubleClickTime(), 500u);

  EXPECT_TRUE(config.SetAcceleration({4, 6, 2}));
  EXPECT_TRUE(config.SetPointerSpeed(17));
  EXPECT_TRUE(config.SetWheelScrollLines(7));
  EXPECT_TRUE(config.SetDoubleClickTime(900));
  // Speeds 21 and 0 and the two triples below are refused; the second reader still sees 17 and {4,
  // 6, 2}.
  EXPECT_FALSE(config.SetPointerSpeed(21));
  EXPECT_FALSE(config.SetPointerSpeed(0));
  EXPECT_FALSE(config.SetAcceleration({4, 6, 3}));
  EXPECT_FALSE(config.SetAcceleration({-1, 0, 1}));

  StoredMouseSettings monitor;  // the other program reads the same store
  EXPECT_EQ(monitor.Acceleration(), (MouseAcceleration{4, 6, 2}));
  EXPECT_EQ(monitor.PointerSpeed(), 17);
  EXPECT_EQ(monitor.WheelScrollLines(), 7u);
  EXPECT_EQ(monitor.DoubleClickTime(), 900u);

  EXPECT_TRUE(config.SetDoubleClickTime(0));  // 0 is the default time
  config.ApplyStoredDoubleClickTime();
  // The list holds 900 from the set above, 500 for the set to 0, and 500 again from
  // ApplyStoredDoubleClickTime; the refused sets added nothing.
  EXPECT_EQ(sunk, (std::vector<std::uint32_t>{900, 500, 500}));
  EXPECT_EQ(lines, (std::vector<std::uint32_t>{7, 7})) << "set, then handed on again at start";
}

// A pipe in place of a stored value is never waited on: the default stands in, the value
// is listed once for the program to tell, and the next save replaces it.
TEST(SystemMouseSettingsTest, AValueThatIsNoFileGivesTheDefaultAndIsToldOnce) {
  test::TestHome home;
  test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
  StoredMouseSettings settings;
  ASSERT_TRUE(settings.SetWheelScrollLines(7));
  // The store keeps each value at a path of its own, so a FIFO made there stands in for a value
  // that is no regular file.
  const auto value = RegistryKey::Open(HKEY_CURRENT_USER, "Control Panel\\Mouse", false)->ValuePath("DoubleClickSpeed");
  ASSERT_EQ(::mkfifo(value.c_str(), 0600), 0);

  auto read = std::make_shared<std::promise<std::uint32_t>>();
  auto time = read->get_future();
  // Opening a FIFO for reading would block until a writer appears, so the read runs on a detached
  // thread that holds the promise through a shared_ptr, and the test waits only five seconds for
  // it.
  std::thread([read] { read->set_value(StoredMouseSettings().DoubleClickTime()); }).detach();
  ASSERT_EQ(time.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the read waits for a writer";
  EXPECT_EQ(time.get(), kDefaultDoubleClickTime);
  EXPECT_EQ(settings.DoubleClickTime(), kDefaultDoubleClickTime);
  EXPECT_EQ(settings.WheelScrollLines(), 7u);

  const std::vector<std::string> told = TakeUnreadableMouseSettings();
  ASSERT_EQ(told.size(), 1u) << "told once, however often it is read";
  EXPECT_NE(told[0].find(value.string() + " is not a regular file"), std::string::npos) << told[0];
  EXPECT_TRUE(TakeUnreadableMouseSettings().empty());

  // Saving over the pipe replaces it, and the value reads back normally.
  EXPECT_TRUE(settings.SetDoubleClickTime(700));
  EXPECT_EQ(settings.DoubleClickTime(), 700u);
}

TEST(SystemMouseSettingsTest, WindowsCallsReadTheirArgumentsAsWindowsDoes) {
  auto recording = std::make_shared<RecordingMouseSettings>();
  // A recording backend takes the place of the installed one; the previous one is put back at the
  // end so later cases are unaffected.
  auto previous = InstallMouseSettings(recording);
  std::int32_t triple[3] = {7, 0, 1};
  // SPI_SETMOUSE reads three int32 values through the pointer, SPI_SETMOUSESPEED takes the speed
  // in the pointer argument itself, and SPI_SETWHEELSCROLLLINES takes the count in the second
  // argument.
  EXPECT_EQ(SystemParametersInfoW(SPI_SETMOUSE, 0, triple, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE), 1);
  EXPECT_EQ(SystemParametersInfoW(SPI_SETMOUSESPEED, 0, reinterpret_cast<void*>(std::intptr_t{14}), 3), 1);
  EXPECT_EQ(SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 5, nullptr, 3), 1);
  EXPECT_EQ(SetDoubleClickTime(650), 1);
  // An unknown action and SPI_SETMOUSE without its array return 0 and, as the call list shows,
  // never reach the backend.
  EXPECT_EQ(SystemParametersInfoW(0x1234, 0, nullptr, 0), 0);
  EXPECT_EQ(SystemParametersInfoW(SPI_SETMOUSE, 0, nullptr, 0), 0);

  std::int32_t read[3] = {};
  std::int32_t speed = 0;
  std::uint32_t lines = 0;
  EXPECT_EQ(SystemParametersInfoW(SPI_GETMOUSE, 0, read, 0), 1);
  EXPECT_EQ(SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0), 1);
  EXPECT_EQ(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0), 1);
  EXPECT_EQ(read[0], 7);
  EXPECT_EQ(read[2], 1);
  EXPECT_EQ(speed, 14);
  EXPECT_EQ(lines, 5u);
  EXPECT_EQ(GetDoubleClickTime(), 650u);
  using Call = RecordingMouseSettings::Call;
  EXPECT_EQ(recording->Calls(), (std::vector<Call>{{"acceleration", {7, 0, 1}}, {"speed", {14}}, {"wheel", {5}},
                                                   {"double-click", {650}}}));
  InstallMouseSettings(previous);
}

TEST(SystemMouseSettingsTest, AccelerationReachesTheXServer) {
  // Each row pairs a triple with the X pointer control expected for it, e.g. {7, 0, 1} gives
  // acceleration 2/1 with threshold 7.
  const std::pair<MouseAcceleration, X11PointerControl> rows[] = {
      {{0, 0, 0}, {1, 1, 0}}, {{7, 0, 1}, {2, 1, 7}}, {{4, 6, 2}, {4, 1, 6}}, {{4, 0, 1}, {2, 1, 4}}};
  for (const auto& [triple, control] : rows) EXPECT_EQ(ToX11PointerControl(triple), control);

  test::XvfbServer xvfb;
  // Without Xvfb, only the table above is checked.
  if (!xvfb.Started()) GTEST_SKIP() << "Xvfb cannot start: " << xvfb.Error();
  StoredMouseSettings settings;
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  for (const auto& [triple, control] : rows) {
    ASSERT_TRUE(settings.SetAcceleration(triple));
    int numerator = 0, denominator = 0, threshold = 0;
    XGetPointerControl(display, &numerator, &denominator, &threshold);
    // Ratios are compared by cross-multiplying, so the server may report any equal fraction, e.g.
    // 4/2 for 2/1.
    EXPECT_EQ(numerator * control.Denominator, control.Numerator * denominator) << triple.Acceleration;
    EXPECT_EQ(threshold, control.Threshold) << triple.Acceleration;
  }
  XCloseDisplay(display);
}

}  // namespace
}  // namespace quorv::platform
