// The DPI page and the GENERAL page's pointer settings and report rate on the main window:
// levels in use and the current level, linked and separate axes copied into all five
// profiles, the track bars' steps and range, the double-click time, the report rate, the
// current level written to the (virtual) mouse, and refreshes that run the handlers.
#include <gtest/gtest.h>

#include <memory>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_track_bar.h"
#include "core/device_memory_map.h"
#include "core/tdm.h"
#include "platform/hid_backends_setup.h"
#include "platform/system_mouse_settings.h"
#include "platform/window_messages.h"
#include "core/program_constants.h"
#include "tests/config/main_form_support.h"
#include "tests/support/virtual_mouse_process.h"

namespace quorv {
namespace {

using test::MainFormFixture;

TMOUSECONFIGINFO& Config(MainFormFixture& f) { return f.DM->FCurrentProfileInfo.ConfigInfo; }

// The stored copy of every profile, as Apply and the next start would read it.
std::vector<TCPISTATE> StoredLevel(MainFormFixture& f, int level, std::vector<std::uint16_t>* links = nullptr) {
  std::vector<TCPISTATE> states;
  auto record = std::make_unique<TMouseProfileInfo>();
  for (int p = 0; p < kProfileCount; ++p) {
    EXPECT_TRUE(f.DM->ReadProfileInfo(*record, p));
    states.push_back(record->ConfigInfo.CPIState[level]);
    if (links) links->push_back(record->ConfigInfo.UseDiffentXY[level]);
  }
  return states;
}

// Levels in use given as a bit per level, current level.
void SetLevels(TDM& dm, unsigned inUse, int current) {
  TMOUSECONFIGINFO& c = dm.FCurrentProfileInfo.ConfigInfo;
  for (int i = 0; i < 5; ++i) c.CPIState[i].Enabled = (inUse >> i) & 1;
  c.CurrentCPIIndex = current;
}

TEST(MainFormCpi, LevelButtonsTurnLevelsOnAndOffAndMoveTheCurrentLevel) {
  struct Case {
    const char* name;
    unsigned inUse;
    int current;
    int clicked;
    unsigned inUseAfter;
    int currentAfter;
    bool changed;
  };
  const Case cases[] = {
      // The spring-back still ends like every click: the first level in use becomes current,
      // the edit is saved, flagged and copied into every profile.
      {"last level in use springs back", 0b00100, 2, 2, 0b00100, 2, true},
      {"last level in use springs back and becomes current", 0b00100, 0, 2, 0b00100, 2, true},
      {"off: first in use stays current", 0b00011, 1, 0, 0b00010, 1, true},
      {"on: the first level in use becomes current", 0b00110, 2, 3, 0b01110, 1, true},
      {"on below the current one", 0b00100, 2, 0, 0b00101, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainFormFixture f([&](TDM& dm) { SetLevels(dm, c.inUse, c.current); });
    TQUORVCFGMAIN& w = *f.Window;
    ASSERT_FALSE(SettingsChanged);
    w.BtnCPILevel[c.clicked]->click();
    for (int i = 0; i < 5; ++i) {
      const bool inUse = (c.inUseAfter >> i) & 1;
      EXPECT_EQ(Config(f).CPIState[i].Enabled, inUse ? 1 : 0) << "level " << i;
      EXPECT_EQ(w.BtnCPILevel[i]->IsPressed(), !inUse) << "a level not in use shows pressed";
      EXPECT_EQ(w.TrackCPIX[i]->isEnabled(), inUse);
      for (const TCPISTATE& stored : StoredLevel(f, i)) EXPECT_EQ(stored.Enabled, inUse ? 1 : 0) << "level " << i;
    }
    EXPECT_EQ(Config(f).CurrentCPIIndex, c.currentAfter);
    EXPECT_EQ(w.BtnCPILevel[c.currentAfter]->property("skinStyle").toString(), "mydpibtncurrenta");
    EXPECT_TRUE(w.DPIL[c.currentAfter]->isChecked());
    EXPECT_EQ(SettingsChanged, c.changed);
    EXPECT_TRUE(f.Reports.empty());
    SettingsChanged = false;
  }
}

TEST(MainFormCpi, TrackBarsStoreSnappedValuesLinkedOrSeparateInAllProfiles) {
  MainFormFixture f([](TDM& dm) {
    dm.FCurrentProfileInfo.ConfigInfo.CPIState[0] = {800, 800, 1, {0, 0}};
    dm.FCurrentProfileInfo.ConfigInfo.UseDiffentXY[0] = 0;
  });
  TQUORVCFGMAIN& w = *f.Window;

  // Linking alone leaves the values; the next move of either axis sets both.
  w.CheckCPI[0]->setChecked(true);
  std::vector<std::uint16_t> links;
  for (const TCPISTATE& s : StoredLevel(f, 0, &links)) EXPECT_EQ(s.CPIY, 800);
  for (std::uint16_t link : links) EXPECT_EQ(link, 1);
  EXPECT_TRUE(SettingsChanged);

  w.TrackCPIX[0]->SetValue(3000);
  EXPECT_EQ(w.TrackCPIY[0]->Value(), 3000);
  EXPECT_EQ(w.TxtCPIXNum[0]->text(), "3000");
  EXPECT_EQ(w.TxtCPIYNum[0]->text(), "3000");
  for (const TCPISTATE& s : StoredLevel(f, 0)) {
    EXPECT_EQ(s.CPIX, 3000);
    EXPECT_EQ(s.CPIY, 3000);
  }

  // Separate axes: Y alone, snapped to the nearest step of 50 and kept in 50..8200.
  w.CheckCPI[0]->setChecked(false);
  const struct {
    int set, stored;
  } values[] = {{3020, 3000}, {3026, 3050}, {10, 50}, {9000, 8200}};
  for (const auto& v : values) {
    w.TrackCPIY[0]->SetValue(v.set);
    EXPECT_EQ(w.TxtCPIYNum[0]->text(), QString::number(v.stored)) << v.set;
    for (const TCPISTATE& s : StoredLevel(f, 0)) {
      EXPECT_EQ(s.CPIX, 3000) << v.set;
      EXPECT_EQ(s.CPIY, v.stored) << v.set;
    }
  }
  EXPECT_TRUE(f.Reports.empty());
}

TEST(MainFormCpi, AStoredValueTheBarCannotShowIsStoredAndShownAsTheBarShowsIt) {
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.CPIState[4] = {16400, 16400, 1, {0, 0}}; });
  TQUORVCFGMAIN& w = *f.Window;
  EXPECT_EQ(Config(f).CPIState[4].CPIX, 8200);
  EXPECT_EQ(w.TxtCPIXNum[4]->text(), "8200");
  for (const TCPISTATE& s : StoredLevel(f, 4)) EXPECT_EQ(s.CPIY, 8200);

  // Again with the bars already at 8200, so that they do not move: the stored value is
  // still brought into the range, and the texts agree with it.
  Config(f).UseDiffentXY[4] = 0;
  Config(f).CPIState[4] = {16400, 3020, 1, {0, 0}};
  w.TrackCPIY[4]->SetValue(3000);
  Config(f).CPIState[4] = {16400, 3020, 1, {0, 0}};
  w.uiCommandSetting1Commands1Execute();
  EXPECT_EQ(Config(f).CPIState[4].CPIX, 8200);
  EXPECT_EQ(Config(f).CPIState[4].CPIY, 3000);
  EXPECT_EQ(w.TxtCPIXNum[4]->text(), "8200");
  EXPECT_EQ(w.TxtCPIYNum[4]->text(), "3000");
  for (const TCPISTATE& s : StoredLevel(f, 4)) EXPECT_EQ(s.CPIX, 8200);
}

class MainFormPointer : public ::testing::Test {
 protected:
  MainFormPointer() { previous = platform::InstallMouseSettings(recording); }
  ~MainFormPointer() override { platform::InstallMouseSettings(previous); }
  std::shared_ptr<platform::RecordingMouseSettings> recording = std::make_shared<platform::RecordingMouseSettings>();
  std::shared_ptr<platform::SystemMouseSettings> previous;
};

TEST_F(MainFormPointer, TrackBarsStoreTheirValuesAndTheDoubleClickTimeTakesEffectAtOnce) {
  MainFormFixture f;
  TQUORVCFGMAIN& w = *f.Window;
  ASSERT_FALSE(SettingsChanged);

  for (const auto& [position, time] : {std::pair{200, 900}, std::pair{900, 200}, std::pair{650, 450}}) {
    w.TrackMouseDBClick->SetValue(position);
    EXPECT_EQ(Config(f).DoubleClickSpeed, time);
    EXPECT_EQ(recording->DoubleClickTime(), static_cast<std::uint32_t>(time));
  }
  w.TrackPointSpeed->SetValue(17);
  w.TrackScrollSpeed->SetValue(8);
  w.TrackAccele->SetValue(3);
  EXPECT_EQ(Config(f).PointerSpeed, 17);
  EXPECT_EQ(Config(f).VWheelSpeed, 8);
  EXPECT_EQ(Config(f).PointerAcceleration, 3);
  EXPECT_EQ(WindowsMouseSettings.PointerSpeed, 17);
  EXPECT_EQ(WindowsMouseSettings.WheelScrollLines, 8);
  EXPECT_EQ(WindowsMouseSettings.AccelerationLevel, 3);
  // Only the double-click time reaches the system before Apply.
  for (const auto& call : recording->Calls()) EXPECT_EQ(call.What, "double-click");

  auto stored = std::make_unique<TMouseProfileInfo>();
  ASSERT_TRUE(f.DM->ReadProfileInfo(*stored, f.DM->ProfileIndex()));
  EXPECT_EQ(stored->ConfigInfo.PointerSpeed, 17);
  EXPECT_EQ(stored->ConfigInfo.DoubleClickSpeed, 450);
  EXPECT_TRUE(f.DM->IsProfileChanged(f.DM->ProfileIndex()));
  EXPECT_TRUE(SettingsChanged);
}

TEST_F(MainFormPointer, ReportRateIsStoredAndWaitsForApply) {
  platform::InstallDefaultHidBackends();
  test::VirtualMouseProcess mouse;
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.ReportRate = 1000; });
  TQUORVCFGMAIN& w = *f.Window;
  mouse.Log(true);
  ASSERT_FALSE(ReportRateChanged);

  w.Radio500->click();
  EXPECT_EQ(Config(f).ReportRate, 500);
  EXPECT_TRUE(ReportRateChanged);
  EXPECT_TRUE(SettingsChanged);
  EXPECT_FALSE(w.Radio1000->isChecked());
  auto stored = std::make_unique<TMouseProfileInfo>();
  ASSERT_TRUE(f.DM->ReadProfileInfo(*stored, f.DM->ProfileIndex()));
  EXPECT_EQ(stored->ConfigInfo.ReportRate, 500);
  QCoreApplication::processEvents();
  EXPECT_TRUE(mouse.Log().empty()) << "nothing goes to the mouse before Apply";
}

TEST(MainFormCpi, ARefreshThatChangesAControlRunsItsHandlerAndOneThatChangesNothingDoesNot) {
  MainFormFixture f([](TDM& dm) { dm.FCurrentProfileInfo.ConfigInfo.ReportRate = 1000; });
  TQUORVCFGMAIN& w = *f.Window;
  w.RefreshAllFromAllSettings();
  EXPECT_FALSE(SettingsChanged) << "the same profile drawn again changes no control";

  // The monitor reports another rate: the radio it checks stores it and marks the change.
  platform::SendMessageTo(ConfigWindowClassName, platform::WM_SET_REPORT_RATE, 8, 0);
  EXPECT_TRUE(w.Radio125->isChecked());
  EXPECT_TRUE(ReportRateChanged);
  EXPECT_TRUE(SettingsChanged);

  SettingsChanged = false;
  Config(f).PointerSpeed = 3;
  Config(f).UseDiffentXY[2] = Config(f).UseDiffentXY[2] ? 0 : 1;
  f.DM->SetProfileChanged(0, false);
  w.RefreshAllFromAllSettings();
  EXPECT_EQ(w.TrackPointSpeed->Value(), 3);
  EXPECT_EQ(w.CheckCPI[2]->isChecked(), Config(f).UseDiffentXY[2] == 1);
  EXPECT_TRUE(SettingsChanged);
  if (f.DM->ProfileIndex() != 0) EXPECT_TRUE(f.DM->IsProfileChanged(0)) << "a changed link is copied into every profile";
  std::vector<std::uint16_t> links;
  StoredLevel(f, 2, &links);
  for (std::uint16_t link : links) EXPECT_EQ(link, Config(f).UseDiffentXY[2]);
  EXPECT_TRUE(f.Reports.empty());
}

TEST(MainFormCpi, ChoosingTheCurrentLevelWritesTheCpiBlockAtOnce) {
  platform::InstallDefaultHidBackends();
  test::VirtualMouseProcess mouse;
  MainFormFixture f([](TDM& dm) { SetLevels(dm, 0b11111, 0); });
  TQUORVCFGMAIN& w = *f.Window;
  const int p = f.DM->ProfileIndex();
  mouse.Log(true);

  // The hidden radios are only set by the program; the one that loses its check runs the
  // handler first, the chosen one last.
  w.DPIL[3]->setChecked(true);
  EXPECT_EQ(Config(f).CurrentCPIIndex, 3);
  EXPECT_EQ(w.BtnCPILevel[3]->property("skinStyle").toString(), "mydpibtncurrenta");
  EXPECT_FALSE(SettingsChanged) << "choosing the level is not an edit of the profile";

  const auto block = mouse.Memory(CPIBlockAddress(p), 4);
  EXPECT_EQ(block[2] | block[3] << 8, 3);
  std::vector<std::string> commands = test::LogSteps(mouse.Log());
  std::erase(commands, "get");
  const std::string cpiWrite = "7@" + std::to_string(CPIBlockAddress(p));
  // Two runs (the losing radio's, then the winner's), each a block and the take-over 2.
  const std::vector<std::string> expected = {cpiWrite, "6@514", cpiWrite, "6@514"};
  EXPECT_EQ(commands, expected);
  EXPECT_TRUE(f.Reports.empty());
}

}  // namespace
}  // namespace quorv
