// The profile switch of the five profile buttons (also run by the monitor's profile
// choice and by RESET ALL). A switch is not an edit: the mouse is told at once and so is
// the monitor, while the settings of the profile reach the mouse only with Apply.
#include <algorithm>
#include <utility>

#include <QTimer>

#include "ui/controls/skin_button.h"
#include "config/main_window/main_form.h"
#include "core/device_commands.h"
#include "core/device_memory_map.h"
#include "core/peer_window.h"
#include "core/program_constants.h"
#include "core/range_error.h"
#include "core/tdm.h"

namespace quorv {
namespace {

void TakeWindowsMouseSettingsFrom(const TMOUSECONFIGINFO& config) {
  WindowsMouseSettings.PointerSpeed = config.PointerSpeed;
  WindowsMouseSettings.WheelScrollLines = config.VWheelSpeed;
  WindowsMouseSettings.AccelerationLevel = config.PointerAcceleration;
}

}  // namespace

void TQUORVCFGMAIN::BtnProfile1Click(TSkinButton* sender) {
  // The Tag is the profile; one outside 0..4 would write a profile number the mouse does
  // not have.
  const auto p = static_cast<std::int32_t>(CheckedIndex(sender->Tag(), kProfileCount, "profile index"));
  // Inside an apply (its message queue runs) the switch would change the profile the apply
  // is writing: it waits for the apply's end, as the monitor's choice does. Until then the
  // buttons show the profile the window still holds (the click has toggled one).
  if (IsApplying()) {
    AskAfterApply(TAskedDuringApply::Profile, p);
    uiCommandSetting1Commands3Execute();
    return;
  }
  // The switch lets queued events run while it talks to the mouse. A switch asked for in
  // between (a quick second click, the monitor's choice) waits for it: run inside it, it
  // would be overtaken by the rest of the first one, which then tells the mouse and the
  // monitor a profile the window has already left.
  if (FSwitchingProfile) {
    FPendingProfile = p;
    uiCommandSetting1Commands3Execute();
    return;
  }
  {
    struct TSwitching {
      TQUORVCFGMAIN& form;
      explicit TSwitching(TQUORVCFGMAIN& f) : form(f) { form.FSwitchingProfile = true; }
      ~TSwitching() {
        form.FSwitchingProfile = false;
        form.FPendingProfile = -1;
      }
    } switching(*this);
    SwitchToProfileNow(p);
    while (FPendingProfile >= 0) {
      const std::int32_t next = std::exchange(FPendingProfile, -1);
      SwitchToProfileNow(next);
    }
  }
  // An apply started from inside the switch (OK clicked meanwhile) left what was asked
  // during it to this switch's end.
  RunWhatWasAskedForDuringApply();
}

void TQUORVCFGMAIN::AskAfterApply(TAskedDuringApply what, std::int32_t profile) {
  // Only the last profile chosen counts; a reset or load asked for in between keeps its
  // place, so it meets the profile that was shown when it was asked.
  if (what == TAskedDuringApply::Profile && !FAskedDuringApply.empty() &&
      FAskedDuringApply.back().What == TAskedDuringApply::Profile) {
    FAskedDuringApply.back().Profile = profile;
    return;
  }
  if (what == TAskedDuringApply::OK &&
      std::any_of(FAskedDuringApply.begin(), FAskedDuringApply.end(),
                  [](const TAskedStep& step) { return step.What == TAskedDuringApply::OK; }))
    return;
  FAskedDuringApply.push_back({what, profile});
}

bool TQUORVCFGMAIN::RunWhatWasAskedForDuringApply() {
  // A switch among the steps ends by calling this again: the steps keep being run here.
  if (FRunningAskedSteps) return false;
  FRunningAskedSteps = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{FRunningAskedSteps};
  bool edited = false;
  // Each step is taken off before it runs: a step lets events run (a switch talks to the
  // mouse, a reset asks first), and what is asked meanwhile goes behind the rest.
  while (!FSwitchingProfile && !IsApplying() && !FAskedDuringApply.empty()) {
    const TAskedStep step = FAskedDuringApply.front();
    FAskedDuringApply.erase(FAskedDuringApply.begin());
    switch (step.What) {
      case TAskedDuringApply::Profile: BtnProfile1Click(BtnProfile[static_cast<std::size_t>(step.Profile)]); break;
      case TAskedDuringApply::Restore: edited = BtnRestorClick() || edited; break;
      case TAskedDuringApply::RestoreAll: edited = BtnRestoreallClick() || edited; break;
      case TAskedDuringApply::Load: edited = BtnLoadMouseUp() || edited; break;
      case TAskedDuringApply::OK: OKAfterApply(); break;
    }
  }
  return edited;
}

void TQUORVCFGMAIN::SwitchToProfileNow(std::int32_t p) {
  // The monitor reads the new profile from the store when it is told of the switch: a
  // drag's held saves are stored first.
  FinishCPISavesOrReport();
  // While OK closes the window a switch is no edit that keeps it open: the switch reaches
  // the mouse and the store at once, and the controls its refresh moves show what the
  // store holds.
  const bool changedBefore = SettingsChanged;
  FDM.SwitchToProfile(p);
  if (!FDM.SaveBackAllProfileSettingInfo()) QueueSaveFailureReport();
  TakeWindowsMouseSettingsFrom(FDM.FCurrentProfileInfo.ConfigInfo);
  RebuildMacroMenu();
  RefreshMacroAssignments();
  TakeWindowsMouseSettingsFrom(FDM.FCurrentProfileInfo.ConfigInfo);
  uiCommandSetting1.SetData(&FDM.FProfileSettingGroup, sizeof(TProfileSettingGroup));
  if (Timer2->isActive()) SettingsChanged = changedBefore;
  // Without a mouse these fail quietly; the mouse follows at the next switch or Apply.
  WriteProfileIndexByte(*uiHIDData1, static_cast<std::uint8_t>(p), kProfileIndexAddress);
  PumpMessages();
  SendControlCommand(*uiHIDData1, 2, tmProfileSwitch);
  if (FindPeerWindow(MonitorWindowClassName))
    platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 1, p);
}

}  // namespace quorv
