// The window messages of the monitor. The window listens on the message bus under its
// class name; every handler runs on the main thread and is guarded, so a range error
// raised by a message is reported and the program goes on.
#include <QCoreApplication>

#include "ui/controls/skin_button.h"
#include "ui/event_guard.h"
#include "config/main_window/main_form.h"
#include "core/program_constants.h"
#include "core/range_error.h"
#include "core/tdm.h"

namespace quorv {

void TQUORVCFGMAIN::RegisterOnMessageBus() {
  FEndpoint = std::make_unique<platform::WindowEndpoint>(ConfigWindowClassName);
  FEndpoint->OnMessage = [this](platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    platform::LRESULT result = 0;
    RunGuarded([&] { result = WindowMessage(message, wParam, lParam); });
    return result;
  };
  FEndpoint->OnRaise = [this] {
    RunGuarded([this] {
      if (isMinimized()) showNormal();
      show();
      raise();
      activateWindow();
    });
  };
  FEndpoint->OnHandlerException = [](const std::exception& error) { ShowErrorReport(error); };
  std::string error;
  if (!FEndpoint->Register(&error)) qWarning("message bus: %s", error.c_str());
}

bool TQUORVCFGMAIN::IsRegisteredOnMessageBus() const { return FEndpoint && FEndpoint->IsRegistered(); }

platform::LRESULT TQUORVCFGMAIN::WindowMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM) {
  switch (message) {
    case platform::WM_QUIT_REQUEST: WMQuitRequest(); break;
    case platform::WM_RESERVED_7038: WMReserved7038(); break;
    case platform::WM_SELECT_PROFILE: WMSelectProfile(wParam); break;
    case platform::WM_SET_CURRENT_CPI: WMSetCurrentCPI(wParam); break;
    case platform::WM_SET_REPORT_RATE: WMSetReportRate(wParam); break;
    case platform::WM_DEVICE_KIND7: WMReserved7044(); break;
    default: break;
  }
  return 0;
}

void TQUORVCFGMAIN::WMQuitRequest() {
  // The monitor ends the suite: the window goes without asking to save, but what a drag
  // holds is stored (and a failure told) first.
  FinishCPISavesBeforeExit();
  FClosingConfirmed = true;
  close();
  QCoreApplication::quit();
}

void TQUORVCFGMAIN::WMSelectProfile(platform::WPARAM wParam) {
  if (wParam > 4) throw ERangeError("Range check error: profile " + std::to_string(wParam) + " outside 0..4");
  // The mouse has already switched when the monitor asks: inside an apply the choice waits
  // for the apply's end (refused, it would be lost and the apply would put the mouse back
  // on the old profile), as a click of a profile button does.
  BtnProfile1Click(BtnProfile[static_cast<std::size_t>(wParam)]);
}

void TQUORVCFGMAIN::WMSetCurrentCPI(platform::WPARAM wParam) {
  // Stored as it comes; every later use of the level as an index is checked.
  FDM.FCurrentProfileInfo.ConfigInfo.CurrentCPIIndex = static_cast<std::int32_t>(wParam);
  RefreshCPILevelButtons();
}

void TQUORVCFGMAIN::WMSetReportRate(platform::WPARAM wParam) {
  std::uint16_t rate = 250;
  switch (wParam) {
    case 1: rate = 1000; break;
    case 2: rate = 500; break;
    case 8: rate = 125; break;
    default: break;  // 4 and anything else: 250
  }
  FDM.FCurrentProfileInfo.ConfigInfo.ReportRate = rate;
  ShowReportRate();
}

}  // namespace quorv
