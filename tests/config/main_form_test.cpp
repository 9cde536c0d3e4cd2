/*
 * Tests of the configuration main window, each built on a MainFormFixture: a data module (TDM)
 * read from QUORV_PROGRAM_DIR, the window made over it, error reports collected in Reports and
 * monitor starts collected in Started instead of really run. Tests drive the window in three ways:
 * clicks on its controls, direct calls to its handlers, and platform messages sent to
 * ConfigWindowClassName, which reach the window because it registers on the message bus. Results
 * are read from the controls, from the fixture's TDM, from a second TDM that rereads what was
 * saved, and from program-wide globals such as SettingsChanged and WindowsMouseSettings.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <functional>

#include "ui/controls/skin_badge.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_color_quad.h"
#include "ui/controls/skin_image.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_list_box.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_tab_control.h"
#include "ui/controls/skin_track_bar.h"
#include "core/program_constants.h"
#include "core/ui_std_command.h"
#include "core/ui_macro_class.h"
#include "core/ui_macro_set_class.h"
#include "platform/window_messages.h"
#include "tests/config/main_form_support.h"
#include "tests/support/test_home.h"

namespace quorv {
namespace {

using test::MainFormFixture;
using test::ModalAnswerer;
using test::WaitFor;

// Building the window on a fresh store must both write the default macro set to the personal macro
// file and select it; the separate TuiMacroSetClass rereads the file, so it checks what was saved
// rather than the window's memory.
TEST(MainForm, FreshStoreEndsWithDefaultMacroSetSavedToTheMacroFile) {
  MainFormFixture f;
  TuiMacroSetClass reread;
  reread.LoadMacrosetDB(f.DM->GetPersonalDocumentMacroDatabasePath());
  ASSERT_TRUE(reread.MacroSetExist("DefaultMacroSet"));
  EXPECT_EQ(reread.GetMacroListNamesByMacroSetName("DefaultMacroSet"), (std::vector<std::string>{"Macro1", "Macro2"}));
  EXPECT_EQ(f.Window->FMacroSetClass->CurrentMacroSetName(), "DefaultMacroSet");
}

TEST(MainForm, SecondStartOnAnExistingStoreKeepsItsMacros) {
  { MainFormFixture first; }
  MainFormFixture second;
  EXPECT_EQ(second.Window->FMacroSetClass->MacroSetCount(), 1);
  EXPECT_EQ(second.Window->FMacroSetClass->CurrentMacroClass().MacroListCount(), 2);
}

TEST(MainForm, WindowIsBorderlessOfItsSizeAndRegisteredOnTheBus) {
  MainFormFixture f;
  EXPECT_EQ(f.Window->size(), QSize(801, 638));
  EXPECT_TRUE(f.Window->windowFlags() & Qt::FramelessWindowHint);
  // Being registered and findable by ConfigWindowClassName is what lets the message tests below
  // reach this window through SendMessageTo.
  EXPECT_TRUE(f.Window->IsRegisteredOnMessageBus());
  EXPECT_TRUE(platform::FindWindow(ConfigWindowClassName));
  // The window's own filter-driver component, with the driver settings of "config.ini".
  ASSERT_NE(f.Window->uiSTDCommand1, nullptr);
  EXPECT_EQ(f.Window->uiSTDCommand1->parent(), f.Window.get());
  // C++ escapes double each backslash, so the path compared has single backslashes, as the driver
  // settings in config.ini give it.
  EXPECT_EQ(f.Window->uiSTDCommand1->DevicePath(), "\\\\.\\usbkvtd00001");
}

TEST(MainForm, StartLeavesSettingsUnchangedAndCancelAsksNothing) {
  MainFormFixture f;
  f.Window->show();
  EXPECT_FALSE(SettingsChanged);
  EXPECT_FALSE(ReportRateChanged);
  EXPECT_TRUE(f.Window->FFinishInitlization);
  // The answerer would press Cancel if any dialog appeared; Seen() of 0 after the click proves
  // that Cancel closed the window without asking, because no change flag was set.
  ModalAnswerer answerer(2);
  f.Window->BtnCancel->click();
  EXPECT_EQ(answerer.Seen(), 0);
  EXPECT_FALSE(f.Window->isVisible());
}

TEST(MainForm, ChangedSettingsAskOnCloseAndSaveOnlyOnOk) {
  // Each answer gets its own TestHome and fixture inside the loop body, so the Cancel pass starts
  // from new objects after the OK pass. Answer 1 (OK) must make ConfirmSaveOnClose return 1 and
  // write rate 125; answer 2 must return 0 and leave the stored rate alone.
  for (const int answer : {1, 2}) {
    test::TestHome home;
    MainFormFixture f;
    f.Window->show();
    SettingsChanged = true;
    f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate = 125;
    int result = -1;
    {
      // Scoped so its timer stops before the stored profile is reread and before the next pass.
      ModalAnswerer answerer(answer);
      result = f.Window->ConfirmSaveOnClose();
      EXPECT_EQ(answerer.Seen(), 1);
    }
    EXPECT_EQ(result, answer == 1 ? 1 : 0);
    TDM reread(QUORV_PROGRAM_DIR);
    EXPECT_EQ(reread.FCurrentProfileInfo.ConfigInfo.ReportRate == 125, answer == 1) << "answer " << answer;
    EXPECT_TRUE(SettingsChanged) << "closing does not clear the flag";
  }
}

TEST(MainForm, TheMonitorsQuitRequestClosesWithChangedSettingsWithoutAskingOrSaving) {
  MainFormFixture f;
  f.Window->show();
  SettingsChanged = true;
  f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate = 125;
  ModalAnswerer answerer(1);  // would save, were it asked
  // The monitor's quit request, unlike Cancel, closes even with changes pending: the answerer
  // stands ready to press OK, yet no dialog must appear and a reread must not find 125.
  platform::SendMessageTo(ConfigWindowClassName, platform::WM_QUIT_REQUEST, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(answerer.Seen(), 0) << "nothing is asked";
  EXPECT_FALSE(f.Window->isVisible());
  TDM reread(QUORV_PROGRAM_DIR);
  EXPECT_NE(reread.FCurrentProfileInfo.ConfigInfo.ReportRate, 125) << "nothing is saved";
}

TEST(MainForm, OtherTabsHideTheProfileButtons) {
  MainFormFixture f;
  f.Window->show();
  TSkinButton* const tabs[] = {f.Window->BtnMainConfig, f.Window->BtnCPI, f.Window->BtnColor, f.Window->BSBTNINFO};
  // Pages 1, 2 and 3 come first and page 0 last, so the profile buttons are seen hidden and then
  // shown again; the index into tabs equals the tab control's page.
  for (const int page : {1, 2, 3, 0}) {
    tabs[page]->click();
    EXPECT_EQ(f.Window->TabControlMain->TabIndex(), page);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs[i]->IsPressed(), i == page) << "page " << page << " tab " << i;
    for (TSkinButton* profile : f.Window->BtnProfile) EXPECT_EQ(profile->isVisible(), page == 0) << "page " << page;
  }
}

TEST(MainForm, ReportRateMessageSetsTheRateAndItsRadio) {
  struct Case {
    platform::WPARAM code;
    int rate;
  };
  // Codes 1, 2, 4 and 8 give 1000, 500, 250 and 125; codes 3 and 0 must also give 250, and no case
  // may raise an error report.
  const Case cases[] = {{1, 1000}, {2, 500}, {4, 250}, {3, 250}, {8, 125}, {0, 250}};
  MainFormFixture f;
  for (const Case& c : cases) {
    platform::SendMessageTo(ConfigWindowClassName, platform::WM_SET_REPORT_RATE, c.code, 0);
    EXPECT_EQ(f.DM->FCurrentProfileInfo.ConfigInfo.ReportRate, c.rate) << "code " << c.code;
    // Any rate that is not 125, 250 or 500 maps to Radio1000.
    TSkinRadioButton* radio = c.rate == 125   ? f.Window->Radio125
                              : c.rate == 250 ? f.Window->Radio250
                              : c.rate == 500 ? f.Window->Radio500
                                              : f.Window->Radio1000;
    EXPECT_TRUE(radio->isChecked()) << "code " << c.code;
  }
  EXPECT_TRUE(f.Reports.empty());
}

TEST(MainForm, SelectProfileOutsideZeroToFourIsReportedAndChangesNothing) {
  MainFormFixture f;
  const int before = f.DM->ProfileIndex();
  // 5 is one past the last profile and ~0ull is the largest WPARAM; each must add exactly one
  // report, giving two, and leave the index, its pressed button and the window's enabled state as
  // they were.
  for (const platform::WPARAM bad : {platform::WPARAM{5}, platform::WPARAM{~0ull}}) {
    platform::SendMessageTo(ConfigWindowClassName, platform::WM_SELECT_PROFILE, bad, 0);
  }
  EXPECT_EQ(f.Reports.size(), 2u);
  EXPECT_EQ(f.DM->ProfileIndex(), before);
  EXPECT_TRUE(f.Window->BtnProfile[before]->IsPressed());
  EXPECT_TRUE(f.Window->isEnabled());
}

TEST(MainForm, SelectProfileInRangeShowsThatProfile) {
  MainFormFixture f;
  platform::SendMessageTo(ConfigWindowClassName, platform::WM_SELECT_PROFILE, 0, 0);
  EXPECT_EQ(f.DM->ProfileIndex(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Window->BtnProfile[i]->IsPressed(), i == 0);
  EXPECT_TRUE(f.Reports.empty());
}

TEST(MainForm, ProfileButtonSwitchesAndTellsTheMonitor) {
  std::vector<std::array<std::int64_t, 3>> received;
  platform::WindowEndpoint monitor(MonitorWindowClassName);
  // Records every message the window sends to the monitor's class name, so the test sees exactly
  // what a running monitor would receive.
  monitor.OnMessage = [&](platform::UINT message, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
    received.push_back({message, static_cast<std::int64_t>(w), l});
    return 0;
  };
  ASSERT_TRUE(monitor.Register());
  MainFormFixture f;
  f.Window->BtnProfile[3]->click();
  EXPECT_EQ(f.DM->ProfileIndex(), 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Window->BtnProfile[i]->IsPressed(), i == 3);
  // The notice may arrive after the click returns, so events are pumped until it does; it must
  // then be the only one, carrying WM_PROFILE_CHANGED, 1 and the profile 3.
  EXPECT_TRUE(WaitFor([&] { return !received.empty(); }));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::array<std::int64_t, 3>{platform::WM_PROFILE_CHANGED, 1, 3}));
  EXPECT_EQ(TDM(QUORV_PROGRAM_DIR).ProfileIndex(), 3) << "the choice is saved at once";
}

TEST(MainForm, CurrentCpiMessageIsStoredUncheckedAndStylesNoLevelWhenOutside) {
  MainFormFixture f;
  // Index 9 is stored as sent, with no range check; the window must then style no level as
  // current, while a later 1 styles level 1 and checks its DPIL box.
  platform::SendMessageTo(ConfigWindowClassName, platform::WM_SET_CURRENT_CPI, 9, 0);
  EXPECT_EQ(f.DM->FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex, 9);
  for (TSkinButton* level : f.Window->BtnCPILevel) EXPECT_NE(level->property("skinStyle").toString(), "mydpibtncurrenta");
  platform::SendMessageTo(ConfigWindowClassName, platform::WM_SET_CURRENT_CPI, 1, 0);
  EXPECT_EQ(f.Window->BtnCPILevel[1]->property("skinStyle").toString(), "mydpibtncurrenta");
  EXPECT_TRUE(f.Window->DPIL[1]->isChecked());
  EXPECT_TRUE(f.Reports.empty());
}

TEST(MainForm, ReservedMessagesDoNothing) {
  MainFormFixture f;
  for (const platform::UINT message : {platform::WM_RESERVED_7038, platform::WM_DEVICE_KIND7})
    EXPECT_EQ(platform::SendMessageTo(ConfigWindowClassName, message, 3, 4), 0);
  EXPECT_FALSE(SettingsChanged);
  EXPECT_TRUE(f.Reports.empty());
}

TEST(MainForm, RefreshShowsTheStoredProfileOnEveryPage) {
  // The prepare step runs after the TDM is made and before the window reads it, so these values
  // must appear from construction alone, with no refresh call.
  MainFormFixture f([](TDM& dm) {
    TMOUSECONFIGINFO& c = dm.FCurrentProfileInfo.ConfigInfo;
    c.CPIState[1] = {1200, 1600, 1, {0, 0}};
    c.UseDiffentXY[1] = 0;
    c.CPIState[3].Enabled = 0;
    // 16400 lies above the track bars' 8200 top, so the bar clamps it and the clamped 8200 is
    // written back into CPIState[4].CPIX.
    c.CPIState[4] = {16400, 16400, 1, {0, 0}};
    c.ReportRate = 500;
    c.PointerSpeed = 7;
    c.VWheelSpeed = 4;
    c.PointerAcceleration = 2;
    c.DoubleClickSpeed = 300;
    // The first three fields must appear as the colour quad's 0xFF123456; the other three decide
    // the two checked level radios.
    c.LIGHTS[0] = {0x12, 0x34, 0x56, 2, 6, 0};
  });
  TQUORVCFGMAIN& w = *f.Window;
  EXPECT_EQ(w.TrackCPIX[1]->Value(), 1200);
  EXPECT_EQ(w.TrackCPIY[1]->Value(), 1600);
  EXPECT_EQ(w.TxtCPIXNum[1]->text(), "1200");
  EXPECT_EQ(w.TxtCPIYNum[1]->text(), "1600");
  EXPECT_TRUE(w.BtnCPILevel[3]->IsPressed()) << "a level not in use shows pressed";
  EXPECT_FALSE(w.TrackCPIX[3]->isEnabled());
  EXPECT_EQ(w.TrackCPIX[4]->Value(), 8200) << "the track bar keeps to its range";
  EXPECT_EQ(w.TxtCPIXNum[4]->text(), "8200") << "the value above the range is stored as the bar shows it";
  EXPECT_EQ(w.DM().FCurrentProfileInfo.ConfigInfo.CPIState[4].CPIX, 8200);
  EXPECT_TRUE(w.Radio500->isChecked());
  EXPECT_EQ(w.TrackPointSpeed->Value(), 7);
  EXPECT_EQ(w.TrackScrollSpeed->Value(), 4);
  EXPECT_EQ(w.TrackAccele->Value(), 2);
  // The stored 300 must show as 800 on this bar.
  EXPECT_EQ(w.TrackMouseDBClick->Value(), 800);
  EXPECT_TRUE(w.RadioLevelMid->isChecked());
  EXPECT_TRUE(w.RadioSPLow->isChecked());
  EXPECT_EQ(w.ColorQuadSelect->Color(), 0xFF123456u);
  EXPECT_EQ(w.BtnProfile[w.DM().ProfileIndex()]->IsPressed(), true);
  EXPECT_EQ(w.FConfigButtonSet[0]->text(), "LEFT CLICK");
  // The refresh also pushes pointer speed 7, wheel speed 4 and acceleration 2 into the
  // program-wide WindowsMouseSettings, still without setting SettingsChanged.
  EXPECT_EQ(WindowsMouseSettings.PointerSpeed, 7);
  EXPECT_EQ(WindowsMouseSettings.WheelScrollLines, 4);
  EXPECT_EQ(WindowsMouseSettings.AccelerationLevel, 2);
  EXPECT_FALSE(SettingsChanged);
}

TEST(MainForm, TheSixRefreshCommandsAreWiredInTheirOrder) {
  // Each command alone brings back its own part of the window and nothing else: the six
  // parts are changed behind the window's back, then one command runs.
  struct Part {
    // Must equal the name of the command at the same index in uiCommandSetting1, which the loop
    // checks.
    const char* command;
    std::function<void(TQUORVCFGMAIN&, TMOUSECONFIGINFO&)> change;
    std::function<QString(TQUORVCFGMAIN&)> shown;
  };
  // Each change flips between two values depending on the current one, so it always differs from
  // what was shown, whatever the store held.
  const Part parts[] = {
      {"SetButton", [](auto&, auto& c) { c.ButtonFuncInfo[0] = c.ButtonFuncInfo[1]; },
       [](auto& w) { return w.FConfigButtonSet[0]->text(); }},
      {"SetCPI",  // both axes: the level is linked
       [](auto&, auto& c) { c.CPIState[0].CPIX = c.CPIState[0].CPIY = c.CPIState[0].CPIX == 3000 ? 2000 : 3000; },
       [](auto& w) { return w.TxtCPIXNum[0]->text(); }},
      {"SetMouseParam", [](auto&, auto& c) { c.PointerSpeed = c.PointerSpeed == 3 ? 4 : 3; },
       [](auto& w) { return QString::number(w.TrackPointSpeed->Value()); }},
      {"SetProfileBtn", [](auto& w, auto&) { w.BtnProfile[0]->SetIsPressed(!w.BtnProfile[0]->IsPressed()); },
       [](auto& w) { return QString::number(w.BtnProfile[0]->IsPressed()); }},
      {"SetReport", [](auto&, auto& c) { c.ReportRate = c.ReportRate == 125 ? 1000 : 125; },
       [](auto& w) { return QString::number(w.Radio125->isChecked()); }},
      {"SetLED", [](auto&, auto& c) { c.LIGHTS[0].BRIGHT_LEVEL = c.LIGHTS[0].BRIGHT_LEVEL == 0 ? 3 : 0; },
       [](auto& w) { return QString::number(w.RadioLevelOff->isChecked()); }},
  };
  constexpr int kParts = 6;
  for (int run = 0; run < kParts; ++run) {
    SCOPED_TRACE(parts[run].command);
    MainFormFixture f;
    TQUORVCFGMAIN& w = *f.Window;
    // The window must own exactly six commands, in the order of the parts table.
    ASSERT_EQ(w.uiCommandSetting1.Commands().Count(), kParts);
    EXPECT_EQ(w.uiCommandSetting1.Commands().Items(run).Name, parts[run].command);
    QString before[kParts];
    for (int i = 0; i < kParts; ++i) before[i] = parts[i].shown(w);
    // All six parts change before one command runs; a command that refreshed more than its own
    // part would show up as a stray difference.
    for (const Part& part : parts) part.change(w, w.DM().FCurrentProfileInfo.ConfigInfo);
    QString changed[kParts];
    for (int i = 0; i < kParts; ++i) changed[i] = parts[i].shown(w);
    // Only the command at index run is executed.
    w.uiCommandSetting1.Commands().Items(run).OnExecute(uiSet, nullptr, 0);
    for (int i = 0; i < kParts; ++i) {
      const bool refreshed = i == run;
      // The profile buttons were changed on the window itself: their refresh restores them.
      const QString expected = i == 3 ? (refreshed ? before[i] : changed[i]) : (refreshed ? QString() : before[i]);
      if (i != 3 && refreshed) {
        EXPECT_NE(parts[i].shown(w).toStdString(), before[i].toStdString()) << parts[i].command << " shows the change";
      } else {
        EXPECT_EQ(parts[i].shown(w).toStdString(), expected.toStdString()) << parts[i].command;
      }
    }
  }
}

TEST(MainForm, CpiTrackBarsRunFrom50To8200InStepsOf50) {
  MainFormFixture f;
  // Each CPI control set has an X and a Y bar, and both must keep the same range and step.
  for (const TCPIControlSet& set : f.Window->CPIControls) {
    for (TSkinTrackBar* track : {set.TrackX, set.TrackY}) {
      EXPECT_EQ(track->minimum(), 50);
      EXPECT_EQ(track->maximum(), 8200);
      EXPECT_EQ(track->Frequency(), 50);
    }
    EXPECT_FALSE(set.LinkBox->isEnabled()) << "the shipped config.ini leaves WHQL at 0";
  }
}

TEST(MainForm, MarkersSitWhereTheMousePictureLeadsAndCarryTheirBadges) {
  MainFormFixture f;
  for (int i = 0; i < kMarkerCount; ++i) {
    TSkinButton* marker = f.Window->FConfigButtonSet[i];
    ASSERT_NE(marker, nullptr);
    // Markers stack 30 pixels apart from y 15: marker 0 at 15, marker 1 at 45; each Tag is its
    // index and its badge reads the index plus one.
    EXPECT_EQ(marker->geometry(), QRect(250, 15 + 30 * i, 173, 23));
    EXPECT_EQ(marker->Tag(), i);
    EXPECT_EQ(marker->parentWidget(), f.Window->LayoutButtonSetFront);
    EXPECT_TRUE(marker->isVisibleTo(f.Window.get()));
    auto* badge = marker->findChild<TSkinBadge*>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->Text(), QString::number(i + 1));
  }
  const QString arrows[] = {QStringLiteral("\u2191"), QStringLiteral("\u2193")};
  for (int j = 0; j < kWheelMarkerCount; ++j) {
    TSkinButton* marker = f.Window->FWheelConfigButtonSet[j];
    ASSERT_NE(marker, nullptr);
    // Wheel markers stack 25 pixels apart from y 200, start hidden, and carry up and down arrows
    // as their badges.
    EXPECT_EQ(marker->geometry(), QRect(250, 200 + 25 * j, 173, 23));
    EXPECT_FALSE(marker->isVisibleTo(f.Window.get()));
    EXPECT_EQ(marker->findChild<TSkinBadge*>()->Text(), arrows[j]);
  }
}

TEST(MainForm, ShowingRaisesARunningMonitorInsteadOfStartingOne) {
  int raised = 0;
  platform::WindowEndpoint monitor(MonitorWindowClassName);
  monitor.OnRaise = [&] { ++raised; };
  ASSERT_TRUE(monitor.Register());
  MainFormFixture f;
  f.Window->show();
  // With a monitor endpoint registered under its class name, showing must raise it once and never
  // call StartMonitorProgram.
  EXPECT_TRUE(WaitFor([&] { return raised == 1; }));
  EXPECT_TRUE(f.Started.empty());
}

TEST(MainForm, ShowingStartsTheMonitorWhenNoneRuns) {
  MainFormFixture f;
  f.Window->show();
  // With no monitor registered, showing must call the fixture's StartMonitorProgram exactly once,
  // with MonitorExeName.
  EXPECT_EQ(f.Started, (std::vector<std::string>{MonitorExeName}));
}

TEST(MainForm, OnSeveralScreensTheWindowOpensAtTheFirstScreensLeftEdge) {
  MainFormFixture f;
  // Replaced before show, so placement reads these edges; with 40 and 1960 the window opens at x
  // 40, the first entry.
  f.Window->ScreenLeftEdges = [] { return std::vector<int>{40, 1960}; };
  f.Window->show();
  EXPECT_EQ(f.Window->x(), 40);
}

TEST(MainForm, DeviceArrivalEnablesApply) {
  MainFormFixture f;
  EXPECT_FALSE(f.Window->BtnApply->isEnabled());
  // The arrival component reports one arrival shortly after it starts watching.
  EXPECT_TRUE(WaitFor([&] { return f.Window->BtnApply->isEnabled(); }, std::chrono::seconds(5)));
}

TEST(MainForm, DoubleClickSpinsTheTestImageOnce) {
  MainFormFixture f;
  f.Window->show();
  f.Window->ImageTestDblClick();
  // The spin runs after the call returns, so events are pumped until the rotation reaches one full
  // turn.
  EXPECT_TRUE(WaitFor([&] { return f.Window->ImageTest->property("RotateAngle").toDouble() == 360.0; }));
}

TEST(MainForm, ScrollTestAreaIsCentredOnFirstPaintOnly) {
  MainFormFixture f;
  f.Window->show();
  QScrollBar* bar = f.Window->ListBoxMouseTest->verticalScrollBar();
  f.Window->ListBoxMouseTestPaint();
  // Halfway between the bar's ends, e.g. 0 and 100 give 50; moving the bar to its minimum and
  // painting again must leave it there, so the centring happens only on the first paint.
  const int centre = (bar->minimum() + bar->maximum()) / 2;
  EXPECT_EQ(bar->value(), centre);
  bar->setValue(bar->minimum());
  f.Window->ListBoxMouseTestPaint();
  EXPECT_EQ(bar->value(), bar->minimum());
}

TEST(MainForm, SkinPicturesFillTheWindow) {
  MainFormFixture f;
  f.Window->show();  // the pictures the window does not show at first follow its first paint
  // Five passes of up to 20 ms each give the pictures loaded after the first paint time to arrive.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(f.Window->ImageMain->Bitmap().IsEmpty());
  EXPECT_FALSE(f.Window->ImageMouseLayoutFront->Bitmap().IsEmpty());
  EXPECT_FALSE(f.Window->FConfigButtonSet[6]->Bitmap().IsEmpty());
  // Without colour-mode pictures in the skin, OK keeps the "ok" pictures.
  EXPECT_EQ(f.Window->BtnOK->Bitmap().Width(), 100);
  EXPECT_FALSE(f.Window->BtnOK->BitmapDown().IsEmpty());
}

TEST(MainForm, RangeErrorInAClickHandlerIsReportedAndTheProgramGoesOn) {
  MainFormFixture f;
  f.Window->show();
  // The tab button's Tag selects the page, and 7 names none, so the click raises a range error.
  f.Window->BtnCPI->SetTag(7);  // no such page
  f.Window->BtnCPI->click();
  ASSERT_EQ(f.Reports.size(), 1u);
  // The error reaches the report function once, with its text, instead of ending the program; the
  // next tab click must still switch to page 2.
  EXPECT_NE(f.Reports[0].find("Range check error"), std::string::npos);
  f.Window->BtnColor->click();
  EXPECT_EQ(f.Window->TabControlMain->TabIndex(), 2);
}

}  // namespace
}  // namespace quorv
