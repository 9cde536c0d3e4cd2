// The six refresh commands of the main window: each redraws one part of the window from
// the current profile of the data module. They set the controls through their ordinary
// setters, so an editing handler connected to a control runs when the refresh changes it;
// only the CPI level radios and the colour panel are set with their handlers detached.
#include <QFrame>
#include <QSignalBlocker>

#include "ui/controls/skin_button.h"
#include "ui/controls/skin_check_box.h"
#include "ui/controls/skin_color_quad.h"
#include "ui/controls/skin_label.h"
#include "ui/controls/skin_radio.h"
#include "ui/controls/skin_track_bar.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "ui/language/translate.h"
#include "platform/system_mouse_settings.h"
#include "core/range_error.h"
#include "core/tdm.h"

namespace quorv {
namespace {

TMOUSECONFIGINFO& Config(TDM& dm) { return dm.FCurrentProfileInfo.ConfigInfo; }

}  // namespace

void TQUORVCFGMAIN::CreateRefreshCommands() {
  const std::pair<const char*, void (TQUORVCFGMAIN::*)()> commands[] = {
      {"SetButton", &TQUORVCFGMAIN::uiCommandSetting1Commands0Execute},
      {"SetCPI", &TQUORVCFGMAIN::uiCommandSetting1Commands1Execute},
      {"SetMouseParam", &TQUORVCFGMAIN::uiCommandSetting1Commands2Execute},
      {"SetProfileBtn", &TQUORVCFGMAIN::uiCommandSetting1Commands3Execute},
      {"SetReport", &TQUORVCFGMAIN::uiCommandSetting1Commands4Execute},
      {"SetLED", &TQUORVCFGMAIN::uiCommandSetting1Commands5Execute},
  };
  // The handlers ignore the buffer: they read the current profile from the data module.
  for (const auto& [name, handler] : commands) {
    TuiCommand& command = uiCommandSetting1.Commands().Add(name);
    command.OnExecute = [this, handler = handler](TuiGetSet, void*, std::uint32_t) { (this->*handler)(); };
  }
}

void TQUORVCFGMAIN::RefreshAllFromAllSettings() {
  uiCommandSetting1.SetData(&FDM.FAllProfileSettingInfo, sizeof(TALLGAMESINFO));
}

// ---- "SetButton"

void TQUORVCFGMAIN::uiCommandSetting1Commands0Execute() { RefreshButtonCaptions(); }

// ---- "SetCPI"

void TQUORVCFGMAIN::uiCommandSetting1Commands1Execute() {
  for (int level = 0; level < 5; ++level) {
    SetCPILevelEnabled(level, Config(FDM).CPIState[level].Enabled == 1);
    RefreshCPILevel(level);
  }
  RefreshCPILevelButtons();
}

void TQUORVCFGMAIN::SetCPILevelEnabled(int level, bool on) {
  const TCPIControlSet& set = CPIControls.at(CheckedIndex(level, CPIControls.size(), "CPI level"));
  if (FDM.FOtherConfig.PASSWHQL == 1) set.LinkBox->setEnabled(on);
  set.TrackX->setEnabled(on);
  set.TrackY->setEnabled(on);
  set.NumberX->setEnabled(on);
  set.LevelButton->SetStyleLookup(on ? QStringLiteral("MYDPIBTNA") : QStringLiteral("MYDPIBTN"));
}

void TQUORVCFGMAIN::RefreshCPILevel(int level) {
  const TCPIControlSet& set = CPIControls.at(CheckedIndex(level, CPIControls.size(), "CPI level"));
  const TMOUSECONFIGINFO& config = Config(FDM);
  const int link = config.UseDiffentXY[level];
  const int x = config.CPIState[level].CPIX;
  const int y = config.CPIState[level].CPIY;
  const int enabled = config.CPIState[level].Enabled;
  // A pressed level button stands for a level not in use.
  set.LevelButton->SetIsPressed(enabled != 1);
  set.LinkBox->setChecked(link == 1);
  set.TrackX->SetValue(x);
  set.TrackY->SetValue(y);
  // A stored value the track bar cannot show (above its range, between its steps) is
  // stored as the track bar shows it even when the bar did not move, so the texts, the
  // profile and what Apply sends agree.
  for (TSkinTrackBar* track : {set.TrackX, set.TrackY}) {
    const TCPISTATE& state = config.CPIState[level];
    if (track->Value() != (track == set.TrackX ? state.CPIX : state.CPIY)) TrackCPI1XChange(track);
  }
  ShowStoredCPIValues(level);
  FDM.SaveBackToCurrentProfileInfo();
}

void TQUORVCFGMAIN::RefreshCPILevelButtons() {
  const TMOUSECONFIGINFO& config = Config(FDM);
  std::vector<QSignalBlocker> detached;
  for (TSkinRadioButton* radio : DPIL) detached.emplace_back(radio);
  const int levels = std::min<int>(config.CPILevel, 5);
  for (int i = 0; i < levels; ++i) {
    const bool inUse = config.CPIState[i].Enabled != 0;
    const bool current = inUse && i == config.CurrentCPIIndex;
    BtnCPILevel[i]->SetStyleLookup(current  ? QStringLiteral("MYDPIBTNCURRENTA")
                                   : inUse ? QStringLiteral("MYDPIBTNA")
                                           : QStringLiteral("MYDPIBTN"));
    BtnCPILevel[i]->setProperty("CurrentLevel", current);
    // The level's button tells a screen reader what its colour shows: the level the mouse
    // is on (the radios that hold it are hidden).
    BtnCPILevel[i]->setAccessibleDescription(current ? Translate(QStringLiteral("CURRENT LEVEL")) : QString());
    BtnCPILevel[i]->update();
    DPIL[i]->setChecked(i == config.CurrentCPIIndex);
  }
}

// ---- "SetMouseParam"

void TQUORVCFGMAIN::uiCommandSetting1Commands2Execute() {
  const TMOUSECONFIGINFO& config = Config(FDM);
  TrackScrollSpeed->SetValue(config.VWheelSpeed);
  TrackPointSpeed->SetValue(config.PointerSpeed);
  TrackAccele->SetValue(config.PointerAcceleration);
  platform::SetDoubleClickTime(config.DoubleClickSpeed);
  TrackMouseDBClick->SetValue(TrackMouseDBClick->maximum() + TrackMouseDBClick->minimum() - config.DoubleClickSpeed);
}

// ---- "SetProfileBtn"

void TQUORVCFGMAIN::uiCommandSetting1Commands3Execute() {
  const std::size_t current = CheckedIndex(FDM.ProfileIndex(), BtnProfile.size(), "profile index");
  for (TSkinButton* button : BtnProfile) button->SetIsPressed(false);
  BtnProfile[current]->SetIsPressed(true);
}

// ---- "SetReport"

void TQUORVCFGMAIN::uiCommandSetting1Commands4Execute() { ShowReportRate(); }

void TQUORVCFGMAIN::ShowReportRate() {
  switch (Config(FDM).ReportRate) {
    case 125: Radio125->setChecked(true); break;
    case 250: Radio250->setChecked(true); break;
    case 500: Radio500->setChecked(true); break;
    case 1000: Radio1000->setChecked(true); break;
    default: break;  // another rate checks none
  }
}

// ---- "SetLED"

void TQUORVCFGMAIN::uiCommandSetting1Commands5Execute() { ShowSelectedLight(); }

void TQUORVCFGMAIN::ShowSelectedLight() {
  ShowLightControls(At(Config(FDM).LIGHTS, FSelectedLight, "selected light"));
  FillLightPreview(ColorQuadSelect->Color());
}

}  // namespace quorv
