// The real hook library under a private X server: keys and wheel turns injected through
// XTEST must come back with Windows virtual-key codes, extended flags and release bits, and
// the capture modes that swallow keys must keep them from every other window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <dlfcn.h>
#include <cstdio>
#include <functional>
#include <vector>

#include <X11/Xlib.h>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/ui_hook.h"
#include "hooklib/ui_hook_api.h"
#include "tests/support/child_process.h"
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

namespace {

using namespace std::chrono_literals;

// A second X client: a window of its own with the input focus, counting the key presses
// the X server hands it, as any other program on the desktop would get them.
class KeyWitness {
 public:
  KeyWitness() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 200, 0, 0, 0);
    XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask);
    XMapRaised(display_, window_);
    for (XEvent e;;) {
      XNextEvent(display_, &e);
      if (e.type == MapNotify) break;
    }
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  ~KeyWitness() {
    if (display_) XCloseDisplay(display_);
  }
  bool Ready() const { return display_ != nullptr; }

  // Types `key` with xdotool and counts the presses that reach this window (Qt's events run
  // meanwhile, so the hook component's callbacks do too). It waits up to 5 s, until a press
  // arrives or `capturedElsewhere` holds: the server has handled the key by then, so a
  // round trip then brings in any press it sent this window.
  int PressesOf(const std::string& key, const std::function<bool()>& capturedElsewhere = {}) {
    Drain();
    if (quorv::test::RunShell("xdotool key " + key) != 0) return -1;
    int presses = 0;
    PumpUntil([&] {
      presses += Drain();
      return presses > 0 || (capturedElsewhere && capturedElsewhere());
    }, 5000);
    XSync(display_, False);
    return presses + Drain();
  }

 private:
  int Drain() {
    int presses = 0;
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == KeyPress) ++presses;
    }
    return presses;
  }
  Display* display_ = nullptr;
  Window window_ = 0;
};

class KeyboardWithheld : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.Started()) GTEST_SKIP() << "no X server for the hook library: " << xvfb.Error();
    if (quorv::test::RunShell("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(witness.Ready());
    ASSERT_EQ(witness.PressesOf("a"), 1) << "without a capture the focused window gets the key";
    quorv::TuiHook::SetLibraryPath(QUORV_PROGRAM_DIR "/libuiHook.so");
  }
  void TearDown() override { quorv::TuiHook::SetLibraryPath(""); }

  quorv::test::XvfbServer xvfb;
  KeyWitness witness;
};

TEST_F(KeyboardWithheld, SwallowingModesCaptureKeysThatReachNoOtherWindowUntilTheyEnd) {
  auto hook = std::make_unique<quorv::TuiHook>();
  ASSERT_TRUE(hook->DLLLoaded());
  std::vector<std::string> combos;
  hook->OnRecordKeyboardComboKey = [&](auto, auto, auto, auto, auto, const std::string& text) {
    combos.push_back(text);
  };
  int recorded = 0;
  hook->OnRecordKeyboardMacroKeyEx = [&](auto...) { ++recorded; };
  std::vector<std::string> single;
  hook->OnRecordKeyboardSingleKey = [&](auto, auto, auto state, auto, const std::string& text, auto&) {
    if (state == 1) single.push_back(text);
  };

  hook->RecordKeyboardComboKey();
  EXPECT_EQ(witness.PressesOf("b", [&] { return !combos.empty(); }), 0) << "combination capture withholds the key";
  EXPECT_EQ(combos, std::vector<std::string>{"B"}) << "and captures it";
  hook->StopRecordKeyboardComboKey();
  EXPECT_EQ(witness.PressesOf("c"), 1) << "the end of the capture gives the keyboard back";

  hook->RecordKeyboardSingleKey();  // a mode that does not swallow
  EXPECT_EQ(witness.PressesOf("d"), 1);
  PumpUntil([&] { return !single.empty(); }, 5000);
  EXPECT_EQ(single, std::vector<std::string>{"D"});

  hook->RecordKeyboardMacroKeyEx();
  EXPECT_EQ(witness.PressesOf("e", [&] { return recorded == 2; }), 0) << "macro recording withholds the key";
  EXPECT_EQ(recorded, 2) << "press and release recorded";
  hook.reset();  // destroyed while recording
  EXPECT_EQ(witness.PressesOf("f"), 1) << "destroying the component gives the keyboard back";
}

TEST_F(KeyboardWithheld, AFullMacroRecordingLetsTheKeysPassAgain) {
  quorv::TuiHook hook;
  ASSERT_TRUE(hook.DLLLoaded());
  hook.OnRecordKeyboardMacroKeyEx = [](auto...) {};
  hook.RecordKeyboardMacroKeyEx();
  // Each key gives at least a press and a release item: past 500 items after 251 keys.
  std::string keys;
  for (int i = 0; i < 70; ++i) keys += "asdf";
  ASSERT_EQ(quorv::test::RunShell("xdotool type --delay 2 " + keys), 0);
  PumpUntil([&] { return hook.MacroKeyList().size() > 500; }, 10000);
  ASSERT_GT(hook.MacroKeyList().size(), 500u);
  // The first key the recording no longer takes ends the withholding.
  ASSERT_EQ(quorv::test::RunShell("xdotool key w"), 0);
  PumpUntil([] { return false; }, 500);
  EXPECT_EQ(witness.PressesOf("x"), 1) << "once nothing is recorded, the keys reach other programs";
}

TEST_F(KeyboardWithheld, TheKeyboardComesBackWhenTheCapturingProgramDies) {
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("quorv-combo-" + std::to_string(::getpid()) + ".log")).string();
  quorv::test::ChildProcess capture(
      {QUORV_TEST_PROGRAM_DIR "/quorv_combo_capture", QUORV_PROGRAM_DIR "/libuiHook.so"}, log);
  ASSERT_TRUE(quorv::test::WaitFor([&] { return quorv::test::ReadTextFile(log).find("capturing") != std::string::npos; },
                                   10s))
      << quorv::test::ReadTextFile(log);
  const auto captured = [&] { return quorv::test::ReadTextFile(log).find("\nG\n") != std::string::npos; };
  EXPECT_EQ(witness.PressesOf("g", captured), 0);
  EXPECT_TRUE(captured()) << quorv::test::ReadTextFile(log);
  capture.Stop(SIGKILL);
  EXPECT_EQ(witness.PressesOf("h"), 1) << "the X server ended the grab with the program";
  std::filesystem::remove(log);
}

}  // namespace
