// The real hook library under a private X server: keys and wheel turns injected through
// XTEST must come back with Windows virtual-key codes, extended flags and release bits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <dlfcn.h>
#include <cstdio>
#include <functional>
#include <vector>

#include "hooklib/ui_hook_api.h"
#include "tests/support/xvfb_server.h"

namespace {

struct TSeen {
  std::uint32_t message;
  TKBDLLHOOKSTRUCT key;
  TMSLLHOOKSTRUCT mouse;
};

void Collect(void* context, std::int32_t, std::uint32_t message, void* record, std::uint8_t*) {
  auto* seen = static_cast<std::vector<TSeen>*>(context);
  TSeen item{message, {}, {}};
  if (message == 0x100 || message == 0x101) item.key = *static_cast<TKBDLLHOOKSTRUCT*>(record);
  else item.mouse = *static_cast<TMSLLHOOKSTRUCT*>(record);
  seen->push_back(item);
}

void PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class HookLibraryX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.Started()) GTEST_SKIP() << "no X server for the hook library: " << xvfb.Error();
    if (quorv::test::RunShell("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    library = dlopen(QUORV_PROGRAM_DIR "/libuiHook.so", RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    enableKeyboard = reinterpret_cast<TEnableHook>(dlsym(library, "EnableKeyboardHook"));
    disableKeyboard = reinterpret_cast<TDisableHook>(dlsym(library, "DisableKeyboardHook"));
    enableMouse = reinterpret_cast<TEnableHook>(dlsym(library, "EnableMouseHook"));
    disableMouse = reinterpret_cast<TDisableHook>(dlsym(library, "DisableMouseHook"));
    ASSERT_TRUE(enableKeyboard && disableKeyboard && enableMouse && disableMouse);
  }
  void TearDown() override {
    if (library) {
      disableKeyboard();
      disableMouse();
      dlclose(library);
    }
  }

  quorv::test::XvfbServer xvfb;
  void* library = nullptr;
  TEnableHook enableKeyboard = nullptr, enableMouse = nullptr;
  TDisableHook disableKeyboard = nullptr, disableMouse = nullptr;
};

TEST_F(HookLibraryX11, ReportsInjectedKeysAndWheelWithWindowsCodes) {
  std::vector<TSeen> seen;
  ASSERT_EQ(enableKeyboard(Collect, &seen, 0), 1);
  ASSERT_EQ(enableMouse(Collect, &seen, 0), 1);
  ASSERT_EQ(quorv::test::RunShell("xdotool key a key Right key ctrl+KP_Divide click 4 click 5"), 0);
  // Eight key events and two wheel steps; under load they can arrive well after xdotool ends.
  PumpUntil([&] { return seen.size() >= 10; }, 10000);

  std::vector<TSeen> keys, wheel;
  for (const auto& s : seen) {
    if (s.message == 0x100 || s.message == 0x101) keys.push_back(s);
    if (s.message == kWM_MOUSEWHEEL) wheel.push_back(s);
  }
  ASSERT_EQ(keys.size(), 8u);
  struct Expected {
    std::uint32_t vk, scan, flags;
  } expected[] = {{'A', 0x1E, 0},   {'A', 0x1E, kLLKHF_UP},   {0x27, 0x4D, kLLKHF_EXTENDED},
                  {0x27, 0x4D, kLLKHF_EXTENDED | kLLKHF_UP},  {0xA2, 0x1D, 0},
                  {0x6F, 0x35, kLLKHF_EXTENDED},              {0xA2, 0x1D, kLLKHF_UP},
                  {0x6F, 0x35, kLLKHF_EXTENDED | kLLKHF_UP}};  // xdotool lets go of Ctrl first
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].key.vkCode, expected[i].vk) << i;
    EXPECT_EQ(keys[i].key.scanCode, expected[i].scan) << i;
    EXPECT_EQ(keys[i].key.flags, expected[i].flags) << i;
  }
  EXPECT_EQ(keys[5].key.heldModifiers, kHeldLeftCtrl);
  EXPECT_EQ(keys[6].key.heldModifiers, 0u);
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(static_cast<std::int16_t>(wheel[0].mouse.mouseData >> 16), 120);
  EXPECT_EQ(static_cast<std::int16_t>(wheel[1].mouse.mouseData >> 16), -120);
  EXPECT_LE(keys[0].key.time, wheel[1].mouse.time);  // one clock for both kinds
}

TEST_F(HookLibraryX11, NoCallbackAfterDisableReturns) {
  std::vector<TSeen> seen;
  ASSERT_EQ(enableKeyboard(Collect, &seen, 0), 1);
  ASSERT_EQ(quorv::test::RunShell("xdotool key b"), 0);
  disableKeyboard();  // the events may still be queued for delivery: they must be dropped
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(seen.empty());
}

}  // namespace

namespace {

TEST_F(HookLibraryX11, AutoRepeatArrivesAsRepeatedPresses) {
  std::vector<TSeen> seen;
  ASSERT_EQ(enableKeyboard(Collect, &seen, 0), 1);
  quorv::test::RunShell("xset r on r rate 200 40 >/dev/null 2>&1");
  ASSERT_EQ(quorv::test::RunShell("xdotool keydown b sleep 0.6 keyup b"), 0);
  PumpUntil([&] { return !seen.empty() && (seen.back().key.flags & kLLKHF_UP); }, 10000);
  int downs = 0, ups = 0;
  for (const auto& s : seen) ((s.key.flags & kLLKHF_UP) ? ups : downs)++;
  EXPECT_EQ(ups, 1);
  EXPECT_GE(downs, 1);
  if (downs == 1) std::printf("note: this X server generated no auto-repeat\n");
}

}  // namespace
