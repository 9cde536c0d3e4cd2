// The LIGHT page against the virtual mouse: the debounced writes and their order, what the
// mouse receives for a light that is off, swatches sent at once, colours kept in their
// profile across switches, and writes that never nest.
#include <gtest/gtest.h>

#include <QTimer>
#include <memory>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_color_quad.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_swatch.h"
#include "core/device_memory_map.h"
#include "core/tdm.h"
#include "core/ui_thread.h"
#include "platform/system_mouse_settings.h"
#include "platform/hid_backends_setup.h"
#include "tests/config/main_form_support.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using test::MainFormFixture;
using test::WaitFor;

// "command@address" of every report the mouse received (replies left out).
std::vector<std::string> Commands(test::VirtualMouseProcess& mouse) {
  // Reads every step of the mouse's log and drops each entry equal to "get", so a read of the
  // mouse never counts as a write in the comparisons below.
  std::vector<std::string> commands = test::LogSteps(mouse.Log());
  std::erase(commands, "get");
  return commands;
}

// Counts exact matches only, so a test can tell that a write went out once and not twice.
int Count(const std::vector<std::string>& commands, const std::string& command) {
  return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

// One light write as the page sends it: light 0, the word at 1102, take-over of the lights.
const std::vector<std::string> kLightWrite = {"7@1104", "7@1102", "6@1026"};

// Each test gets its own virtual mouse. The window fixture is created inside each test body, after
// this constructor has installed the default HID backends.
class MainFormLights : public ::testing::Test {
 protected:
  MainFormLights() { platform::InstallDefaultHidBackends(); }
  test::VirtualMouseProcess mouse;

  // The six bytes of light 0 as the mouse holds them: R, G, B, brightness, breathing speed, and a
  // sixth byte that is carried over unchanged (5 stays 5 in the test below).
  std::vector<std::uint8_t> Light0() { return mouse.Memory(LightAddress(0), 6); }
  // Lets the debounce run out and the write that follows it end.
  void Settle() { test::WaitFor([] { return false; }, std::chrono::milliseconds(900)); }
};

// The light as the window's data module holds it in memory. This is what the page edits, as
// opposed to what reached the mouse.
TLEDCONFIG& Light(MainFormFixture& f) { return f.DM->FCurrentProfileInfo.ConfigInfo.LIGHTS[0]; }

// Three colours 100 ms apart all fall inside one debounce. Only the last, 0x708090, goes out, and
// its alpha byte 0xFF never reaches the mouse.
TEST_F(MainFormLights, PanelChangesWithinTheDebounceGiveOneWriteWithTheLastColour) {
  MainFormFixture f;
  TQUORVCFGMAIN& w = *f.Window;
  mouse.Log(true);
  for (std::uint32_t colour : {0xFF102030u, 0xFF405060u, 0xFF708090u}) {
    w.ColorQuadSelect->SetColor(colour);
    test::WaitFor([] { return false; }, std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(Commands(mouse).empty()) << "nothing before the debounce runs out";
  EXPECT_EQ(Light(f).R, 0x70) << "the profile holds the colour at once";
  Settle();
  EXPECT_EQ(Commands(mouse), kLightWrite);
  const auto light = Light0();
  // Only R, G and B are compared here; the other three bytes are left as the profile had them.
  EXPECT_EQ((std::vector<std::uint8_t>(light.begin(), light.begin() + 3)), (std::vector<std::uint8_t>{0x70, 0x80, 0x90}));
  EXPECT_FALSE(w.TimerSetColor->isActive());
  EXPECT_TRUE(f.Reports.empty());
}

// The light starts at brightness 2 and speed 3. Off and Low are clicked in a row, and a single
// write carries both changes.
TEST_F(MainFormLights, BrightnessAndBreathingGoTogetherAndALightThatIsOffDoesNotBreathe) {
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {0x11, 0x22, 0x33, 2, 3, 5}; });
  TQUORVCFGMAIN& w = *f.Window;
  ASSERT_TRUE(w.RadioSPMid->isChecked());
  mouse.Log(true);

  w.RadioLevelOff->click();
  w.RadioSPLow->click();
  EXPECT_TRUE(SettingsChanged);
  // The record is read back from storage, not from memory, which shows that each click saved the
  // profile at once.
  auto stored = std::make_unique<TMouseProfileInfo>();
  ASSERT_TRUE(f.DM->ReadProfileInfo(*stored, f.DM->ProfileIndex()));
  EXPECT_EQ(stored->ConfigInfo.LIGHTS[0].BRIGHT_LEVEL, 0);
  EXPECT_EQ(stored->ConfigInfo.LIGHTS[0].BREATH_SPEED, 6);
  Settle();
  EXPECT_EQ(Commands(mouse), kLightWrite) << "one write carries both";
  EXPECT_EQ(Light0(), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0, 0, 5})) << "off: breathing 0, mode carried";
  EXPECT_EQ(Light(f).BREATH_SPEED, 6) << "the profile keeps its speed";

  mouse.Log(true);
  w.RadioLevelHigh->click();
  Settle();
  EXPECT_EQ(Light0(), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 3, 6, 5}));
  EXPECT_TRUE(f.Reports.empty());
}

// While FFinishInitlization is false, both the radio and the colour panel leave the profile, the
// timer and SettingsChanged untouched.
TEST_F(MainFormLights, HandlersWaitForTheEndOfInitialisationAndIgnoreARadioLosingItsCheck) {
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {1, 2, 3, 1, 6, 0}; });
  TQUORVCFGMAIN& w = *f.Window;
  w.FFinishInitlization = false;
  w.RadioLevelHigh->click();
  w.ColorQuadSelect->SetColor(0xFF00FF00u);
  EXPECT_EQ(Light(f).BRIGHT_LEVEL, 1);
  EXPECT_EQ(Light(f).G, 2);
  EXPECT_FALSE(w.TimerSetColor->isActive());
  EXPECT_FALSE(SettingsChanged);

  w.FFinishInitlization = true;
  // Clicking Off also unchecks High. Only the newly checked radio acts, so the level ends at 0
  // rather than being set back to High's value.
  w.RadioLevelOff->click();  // RadioLevelHigh loses its check and changes nothing
  EXPECT_EQ(Light(f).BRIGHT_LEVEL, 0);
  EXPECT_TRUE(w.TimerSetColor->isActive());
}

// No Settle before the checks: a swatch's write has finished by the time click() returns, without
// going through the debounce timer.
TEST_F(MainFormLights, ASwatchIsSentAtOnceWithoutAlphaAndKeptInItsProfile) {
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.LIGHTS[0] = {0, 0, 255, 3, 0, 0}; });
  TQUORVCFGMAIN& w = *f.Window;
  mouse.Log(true);
  w.LightSwatches[0]->click();  // "#FFFF0000"
  EXPECT_EQ(Commands(mouse), kLightWrite);
  EXPECT_EQ(Light0(), (std::vector<std::uint8_t>{255, 0, 0, 3, 0, 0}));
  EXPECT_EQ(w.ColorQuadSelect->Color(), 0xFFFF0000u);
  EXPECT_FALSE(w.TimerSetColor->isActive()) << "the panel's own handler stayed out";
  auto stored = std::make_unique<TMouseProfileInfo>();
  ASSERT_TRUE(f.DM->ReadProfileInfo(*stored, f.DM->ProfileIndex()));
  EXPECT_EQ(stored->ConfigInfo.LIGHTS[0].R, 255);
  EXPECT_EQ(stored->ConfigInfo.LIGHTS[0].B, 0);
  EXPECT_TRUE(SettingsChanged) << "closing asks, so the colour is not lost";
  EXPECT_TRUE(f.Reports.empty());
}

// The debounce timer reads the profile that is current when it fires, not the one that was current
// when the edit was made.
TEST_F(MainFormLights, AColourEditSurvivesASwitchAndTheTimerSendsTheProfileCurrentWhenItFires) {
  MainFormFixture f;
  TQUORVCFGMAIN& w = *f.Window;
  const int first = f.DM->ProfileIndex();
  // The next profile, wrapping to 0 when first is the last index.
  const int other = (first + 1) % kProfileCount;
  auto record = std::make_unique<TMouseProfileInfo>();
  ASSERT_TRUE(f.DM->ReadProfileInfo(*record, other));
  record->ConfigInfo.LIGHTS[0] = {0x0A, 0x0B, 0x0C, 3, 0, 0};
  ASSERT_TRUE(f.DM->SaveBackToProfileInfo(*record, other));

  w.ColorQuadSelect->SetColor(0xFF123456u);
  mouse.Log(true);
  // Switching profiles moves the panel to the other profile's colour. The pending timer then sends
  // that colour, and only once.
  w.BtnProfile[other]->click();  // before the debounce runs out
  EXPECT_EQ(w.ColorQuadSelect->Color(), 0xFF0A0B0Cu);
  Settle();
  const auto sent = Commands(mouse);
  EXPECT_EQ(Count(sent, "7@1104"), 1);
  EXPECT_EQ(Light0(), (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 3, 0, 0})) << "the new profile's light, not the edit";

  // Switching back shows that the edit 0x123456 stayed in the first profile.
  w.BtnProfile[first]->click();
  EXPECT_EQ(w.ColorQuadSelect->Color(), 0xFF123456u);
  EXPECT_EQ(Light(f).G, 0x34);
  EXPECT_TRUE(f.Reports.empty());
}

// A request made while a light write is still running must not start a second write inside it.
TEST_F(MainFormLights, ARequestDuringAWriteRestartsTheDebounceInsteadOfNesting) {
  MainFormFixture f;
  TQUORVCFGMAIN& w = *f.Window;
  mouse.Log(true);
  bool inside = false;
  // The single shot fires from the event loop that the first write runs while it waits. That is
  // why `inside` sees IsWritingLight() true.
  QTimer::singleShot(0, w.LightSwatches[3], [&] {  // runs in the first write's pause
    inside = w.IsWritingLight();
    w.LightSwatches[3]->click();  // "#FF00FF00"
  });
  w.LightSwatches[0]->click();
  EXPECT_TRUE(inside);
  // Only one write happened while the swatch click was inside the first one; the nested click
  // restarted the timer instead.
  EXPECT_EQ(Commands(mouse), kLightWrite) << "the second request did not nest";
  EXPECT_TRUE(w.TimerSetColor->isActive());
  Settle();
  std::vector<std::string> both = kLightWrite;
  both.insert(both.end(), kLightWrite.begin(), kLightWrite.end());
  EXPECT_EQ(Commands(mouse), both);
  // Swatch 3 is 0xFF00FF00, so after the second write R is 0 and G is 255.
  EXPECT_EQ(Light0()[0], 0);
  EXPECT_EQ(Light0()[1], 255);
  EXPECT_EQ(Light(f).G, 255);
  EXPECT_TRUE(f.Reports.empty());
}

// The swatch click fires inside the apply, and its write is sent after the apply has finished.
TEST_F(MainFormLights, ASwatchClickedDuringAnApplyIsSentAfterIt) {
  // The apply's worker sets the pointer settings: kept away from the desktop's.
  const auto recording = std::make_shared<platform::RecordingMouseSettings>();
  const auto previous = platform::InstallMouseSettings(recording);
  MainFormFixture f;
  TQUORVCFGMAIN& w = *f.Window;
  mouse.Log(true);
  QTimer::singleShot(0, w.LightSwatches[5], [&] { w.LightSwatches[5]->click(); });  // "#FF00ACFD"
  ASSERT_TRUE(w.ApplySettings());
  Settle();
  const std::vector<std::string> steps = Commands(mouse);
  // "11@1" is taken as the apply's last command. Everything after it must be exactly one light
  // write.
  const auto end = std::find(steps.begin(), steps.end(), "11@1");
  ASSERT_NE(end, steps.end());
  // Up to that end, the only light take-over is the apply's own, so the swatch did not write in
  // the middle of the apply.
  EXPECT_EQ(std::count(steps.begin(), end, "6@1026"), 1) << "only the apply's own light take-over inside it";
  EXPECT_EQ(std::vector<std::string>(end + 1, steps.end()), kLightWrite);
  EXPECT_EQ(Light0()[2], 0xFD);
  EXPECT_TRUE(f.Reports.empty());
  // The worker threads are joined before the previous mouse settings are installed again.
  TuiThread::JoinAll();
  platform::InstallMouseSettings(previous);
}

}  // namespace
}  // namespace quorv
