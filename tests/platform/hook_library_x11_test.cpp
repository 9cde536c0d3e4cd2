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

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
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

// A keyboard played through XTEST by X keycode, as the keys of a real keyboard arrive, with
// NumLock locked or not as the keyboard's light shows.
class XTestKeyboard {
 public:
  XTestKeyboard() : display_(XOpenDisplay(nullptr)) {
    if (display_) numLock_ = XkbKeysymToModifiers(display_, XK_Num_Lock);
  }
  ~XTestKeyboard() {
    if (display_) XCloseDisplay(display_);
  }
  bool Ready() const { return display_ && numLock_ != 0; }
  unsigned Keycode(KeySym keysym) const { return XKeysymToKeycode(display_, keysym); }
  void SetNumLock(bool on) {
    XkbLockModifiers(display_, XkbUseCoreKbd, numLock_, on ? numLock_ : 0);
    XSync(display_, False);
  }
  void Down(KeySym keysym) { Send(keysym, True); }
  void Up(KeySym keysym) { Send(keysym, False); }
  void Tap(KeySym keysym) {
    Down(keysym);
    Up(keysym);
  }

 private:
  void Send(KeySym keysym, Bool press) {
    XTestFakeKeyEvent(display_, Keycode(keysym), press, CurrentTime);
    XSync(display_, False);
  }
  Display* display_ = nullptr;
  unsigned numLock_ = 0;
};

std::vector<TKBDLLHOOKSTRUCT> KeysOf(const std::vector<TSeen>& seen) {
  std::vector<TKBDLLHOOKSTRUCT> keys;
  for (const auto& s : seen)
    if (s.message == 0x100 || s.message == 0x101) keys.push_back(s.key);
  return keys;
}

// The keypad's digit keys mean a cursor key with NumLock off: the keypad's scan code, the
// cursor key's virtual-key code, no extended flag. The keys beside them mean the same
// whatever NumLock says. The keys are named by keysyms only to find them.
TEST_F(HookLibraryX11, KeypadKeysAreReportedAsWhatTheyMeanUnderNumLock) {
  XTestKeyboard keyboard;
  ASSERT_TRUE(keyboard.Ready()) << "no NumLock modifier in the server's keyboard map";
  struct Row {
    KeySym key;
    std::uint32_t scan;
    std::uint32_t vkNumLockOn, vkNumLockOff;
    std::uint32_t extended;
  } const rows[] = {
      {XK_KP_0, 0x52, 0x60, 0x2D, 0},  // Insert
      {XK_KP_1, 0x4F, 0x61, 0x23, 0},  // End
      {XK_KP_2, 0x50, 0x62, 0x28, 0},  // Down
      {XK_KP_3, 0x51, 0x63, 0x22, 0},  // Page Down
      {XK_KP_4, 0x4B, 0x64, 0x25, 0},  // Left
      {XK_KP_5, 0x4C, 0x65, 0x0C, 0},  // Clear
      {XK_KP_6, 0x4D, 0x66, 0x27, 0},  // Right
      {XK_KP_7, 0x47, 0x67, 0x24, 0},  // Home
      {XK_KP_8, 0x48, 0x68, 0x26, 0},  // Up
      {XK_KP_9, 0x49, 0x69, 0x21, 0},  // Page Up
      {XK_KP_Delete, 0x53, 0x6E, 0x2E, 0},  // Delete (KP_Decimal names another key too)
      {XK_KP_Divide, 0x35, 0x6F, 0x6F, kLLKHF_EXTENDED},
      {XK_KP_Add, 0x4E, 0x6B, 0x6B, 0},
      {XK_Insert, 0x52, 0x2D, 0x2D, kLLKHF_EXTENDED},  // the cursor block's own Insert
  };
  for (const bool numLock : {true, false}) {
    std::vector<TSeen> seen;
    ASSERT_EQ(enableKeyboard(Collect, &seen, 0), 1);
    keyboard.SetNumLock(numLock);
    for (const Row& row : rows) {
      ASSERT_NE(keyboard.Keycode(row.key), 0u);
      keyboard.Tap(row.key);
    }
    PumpUntil([&] { return KeysOf(seen).size() >= 2 * std::size(rows); }, 10000);
    const auto keys = KeysOf(seen);
    ASSERT_EQ(keys.size(), 2 * std::size(rows)) << "NumLock " << numLock;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const Row& row = rows[i];
      for (std::size_t half = 0; half < 2; ++half) {
        const auto& key = keys[2 * i + half];
        SCOPED_TRACE(testing::Message() << "row " << i << (half ? " release" : " press") << ", NumLock " << numLock);
        EXPECT_EQ(key.vkCode, numLock ? row.vkNumLockOn : row.vkNumLockOff);
        EXPECT_EQ(key.scanCode, row.scan);
        EXPECT_EQ(key.flags, row.extended | (half ? kLLKHF_UP : 0u));
      }
    }
    disableKeyboard();
  }
}

// Shift turns a digit key of the keypad into its cursor key while NumLock is on, as it does
// on the desktop; and a key keeps the meaning it went down with until it comes up, even when
// NumLock changes while it is held, so no capture sees a key released that it never saw pressed.
TEST_F(HookLibraryX11, AKeypadKeyKeepsTheMeaningItWasPressedWith) {
  XTestKeyboard keyboard;
  ASSERT_TRUE(keyboard.Ready()) << "no NumLock modifier in the server's keyboard map";
  std::vector<TSeen> seen;
  ASSERT_EQ(enableKeyboard(Collect, &seen, 0), 1);
  keyboard.SetNumLock(true);
  keyboard.Down(XK_Shift_L);
  keyboard.Tap(XK_KP_1);
  keyboard.Up(XK_Shift_L);
  keyboard.Down(XK_KP_2);
  keyboard.SetNumLock(false);
  keyboard.Up(XK_KP_2);
  keyboard.Down(XK_KP_3);
  keyboard.SetNumLock(true);
  keyboard.Up(XK_KP_3);
  PumpUntil([&] { return KeysOf(seen).size() >= 8; }, 10000);
  const auto keys = KeysOf(seen);
  ASSERT_EQ(keys.size(), 8u);
  const std::uint32_t expected[][2] = {{0xA0, 0},    {0x23, 0},    {0x23, kLLKHF_UP}, {0xA0, kLLKHF_UP},
                                       {0x62, 0},    {0x62, kLLKHF_UP}, {0x22, 0},  {0x22, kLLKHF_UP}};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].vkCode, expected[i][0]) << i;
    EXPECT_EQ(keys[i].flags, expected[i][1]) << i;
  }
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
