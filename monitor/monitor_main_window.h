#pragma once
// TQUORVMONMAIN, the monitor's only window. It stays hidden (it is the about panel, which
// no menu item reaches) and carries the monitor's work: the tray icon and its menu, the
// arrival check, the mouse's input reports, the CPI table for the filter driver, the
// microphone mute, the wheel rules and the messages of the configuration program.
//
// Everything runs on the main thread, in the Qt event loop.
#include <QWidget>
#include <functional>
#include <memory>

#include "core/tdm.h"
#include "core/ui_hid_data.h"
#include "monitor/cpi_table.h"
#include "monitor/monitor_device.h"
#include "monitor/tray_icon.h"
#include "platform/window_messages.h"

class QAction;
class QLabel;
class QMenu;
class QAbstractButton;
class QTimer;

namespace quorv {

class TSkinImage;
class TuiHIDEvent;
class TuiHook;
class TuiLanguage;

namespace platform {
class AudioEndpoint;
}

class TQUORVMONMAIN : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDeviceArrivalDelay = 1500;  // ms after the last arrival
  static constexpr int kCurrentCpiDelay = 100;      // ms after the last CPI level report
  static constexpr int kShutdownPause = 100;        // ms for the driver to take the release

  // What a test may replace; the program takes the defaults.
  struct TParts {
    std::unique_ptr<TTrayIcon> Tray;  // default: CreateTrayIcon()
    TMonitorDevice Device;            // default: CoreMonitorDevice()
    // Runs the microphone mute; default: the audio endpoint of this window.
    std::function<void()> MicrophoneMute;
  };

  // FormCreate: registers the window on the message bus and runs InitMonitor.
  TQUORVMONMAIN(TDM& dm, TParts parts = {}, QWidget* parent = nullptr);
  // FormDestroy: runs ShutdownMonitor.
  ~TQUORVMONMAIN() override;

  // ---- Part of the life cycle
  void InitMonitor();
  void ShutdownMonitor();
  void LoadTrayIcon();
  void UpdateTrayLanguage();
  void CheckDeviceAndApply();
  void RestartDeviceRead();
  void ShowConfigProgram();

  // ---- menu and panel handlers
  void TrayIconDblClick();
  void Config1Click();
  void About1Click();
  void Exit1Click();
  void BtnOKClick();
  void BtnGoWebClick();

  // ---- arrivals and reports
  void uiHIDEvent1DeviceArrival();
  void TimerDeviceArrialTimer();
  void uiHIDData1Data(const std::string& deviceId, const std::string& devicePath, std::uint8_t reportId,
                      const std::uint8_t* data, std::uint16_t size);

  // ---- messages
  platform::LRESULT WndProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  void WMDeviceKey(platform::WPARAM wParam, platform::LPARAM lParam);
  void WMProfileChanged();
  void WMLanguageChanged();
  void RunKeyFunction(std::uint32_t keyIndex, std::uint32_t functionRow, platform::LPARAM lParam);
  void SetupWheelHooks();

  // ---- CPI table
  void ApplyCpiUnit();
  void ReleaseCpiUnit();
  void RefreshCurrentCpiIndex();
  void TimerToSetCurrentCpiTimer();
  void MicrophoneMute();

  // ---- state the tests look at
  const CPI_UNIT& CpiUnit() const { return FCPIUNIT; }
  std::int32_t CurrentCpiIndex() const { return FCurrentcpiindex; }
  TTrayIcon& TrayIcon() { return *TrayIcon1; }
  QMenu& PopupMenu() { return *MyPopupMenu; }
  TuiLanguage& Language() { return *uiLanguage1; }
  // Why "ui.local" could not be read at start (empty when it was, or is missing).
  const std::string& LanguageFileError() const { return FLanguageFileError; }
  TuiHIDData& HidData() { return *uiHIDData1; }
  bool DeviceArrivalTimerActive() const;
  bool CurrentCpiTimerActive() const;
  platform::WindowEndpoint& Endpoint() { return *FEndpoint; }

  // Raised after each arrival check that found the mouse (tests and the log).
  std::function<void()> OnDeviceChecked;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildAboutPanel();
  void BuildMenu();
  // Lets pending events run, then pauses: other reports and messages may run in between.
  void ProcessMessageAndSleep(int milliseconds);
  // Runs a handler at the event boundary: a range error or any other failure is logged and
  // stops there, never unwinding through the event loop.
  void Guarded(const char* what, const std::function<void()>& handler);
  void PostDeviceKey(platform::WPARAM wParam, platform::LPARAM lParam);
  void SwitchProfileWithoutConfigProgram(std::int32_t profile);

  TDM& DM;
  TMonitorDevice FDevice;
  std::function<void()> FMicrophoneMute;

  TuiLanguage* uiLanguage1 = nullptr;
  std::string FLanguageFileError;
  std::unique_ptr<TTrayIcon> TrayIcon1;
  QMenu* MyPopupMenu = nullptr;
  QAction* Config1 = nullptr;
  QAction* About1 = nullptr;
  QAction* Exit1 = nullptr;
  std::unique_ptr<TuiHIDData> uiHIDData1;
  QTimer* TimerDeviceArrial = nullptr;
  TuiHIDEvent* uiHIDEvent1 = nullptr;
  QTimer* TimerToSetCurrentCpi = nullptr;
  TuiSTDCommand* uiSTDCommand1 = nullptr;
  std::unique_ptr<TuiHook> uiHook1;
  std::unique_ptr<platform::AudioEndpoint> FEndpointVolume;
  std::unique_ptr<platform::WindowEndpoint> FEndpoint;

  // the about panel
  TSkinImage* ImageMain = nullptr;
  QLabel* TextWeb = nullptr;
  QAbstractButton* BtnOK = nullptr;
  QAbstractButton* BtnGoWeb = nullptr;

  CPI_UNIT FCPIUNIT{};
  std::int32_t FCurrentcpiindex = 0;
  bool FShutDown = false;
};

}  // namespace quorv
