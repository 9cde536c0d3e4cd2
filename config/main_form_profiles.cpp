// The profile switch of the five profile buttons (also run by the monitor's profile
// choice). A switch is not an edit: the mouse is told at once and so is the monitor.
#include <QCoreApplication>

#include "config/controls/skin_button.h"
#include "config/main_form.h"
#include "core/device_commands.h"
#include "core/peer_window.h"
#include "core/program_constants.h"
#include "core/tdm.h"

namespace quorv {

void TQUORVCFGMAIN::BtnProfile1Click(TSkinButton* sender) {
  // Inside an apply (its message queue runs) the switch would change the profile the apply
  // is writing; it is refused until the apply ends.
  if (IsApplying()) return;
  const std::int32_t p = sender->Tag();
  FDM.SwitchToProfile(p);
  FDM.SaveBackAllProfileSettingInfo();
  const TMOUSECONFIGINFO& config = FDM.FCurrentProfileInfo.ConfigInfo;
  WindowsMouseSettings.PointerSpeed = config.PointerSpeed;
  WindowsMouseSettings.WheelScrollLines = config.VWheelSpeed;
  WindowsMouseSettings.AccelerationLevel = config.PointerAcceleration;
  RebuildMacroMenu();
  RefreshMacroAssignments();
  uiCommandSetting1.SetData(&FDM.FProfileSettingGroup, sizeof(TProfileSettingGroup));
  // Without a mouse these fail quietly; the mouse follows at the next switch or Apply.
  WriteProfileIndexByte(*uiHIDData1, static_cast<std::uint8_t>(p), 44);
  QCoreApplication::processEvents();
  SendControlCommand(*uiHIDData1, 2, 1);
  if (FindPeerWindow(MonitorWindowClassName))
    platform::SendMessageTo(MonitorWindowClassName, platform::WM_PROFILE_CHANGED, 1, p);
}

}  // namespace quorv
