#pragma once
// The firmware update window: opens an image file, shows its model and version, and runs
// the update (TFirmwareUpdater) against the mouse and its boot loader. It holds one HID
// component for each, rebuilt 1500 ms after any device arrival, and takes the boot
// loader's status reports at any time. While an update runs every button is disabled and
// the window refuses to close.
#include <QString>
#include <memory>
#include <vector>

#include "ui/controls/skin_dialog.h"
#include "config/firmware_updater.h"
#include "core/firmware_bin_info.h"

class QTimer;

namespace quorv {

class TImageDataBase;
class TSkinButton;
class TSkinLabel;
class TuiHIDData;
class TuiHIDEvent;

class TFRMUPDATE : public TSkinDialog {
  Q_OBJECT
 public:
  explicit TFRMUPDATE(TImageDataBase& store, QWidget* parent = nullptr);
  ~TFRMUPDATE() override;

  // Refused while an update runs: the update must not lose its window halfway.
  void done(int result) override;

  // Asks for a ".ROM" or ".BIN" file and opens it; nothing happens on cancel.
  void BSBTNopenupdatefileClick();
  // Opens `path` as an image: true when it was taken; "FILE ERROR!" otherwise.
  bool OpenUpdateFile(const QString& path);
  void DoStartUpdate();
  void BtnOKClick();

  bool Updating() const { return FUpdating; }
  bool FReadyForUpdate = false;
  const TFIRMWARE_BIN_INFO& ReadyBINInfo() const { return *FReadyBINInfo; }
  std::uint32_t BootSystemStatus() const { return FUpdater->FBootSystemStatus; }
  // The waits of the update; tests shorten the switch-over.
  TFirmwareTiming& Timing() { return FUpdater->Timing; }

  TSkinButton* BSBTNopenupdatefile = nullptr;
  TSkinButton* BSBTNSTARTUPDATE = nullptr;
  TSkinButton* BTNOK = nullptr;
  TSkinButton* BTNCANCEL = nullptr;
  QWidget* AniUpdate = nullptr;
  QWidget* LayoutFOUNDNEWVERSION = nullptr;
  TSkinLabel* LabelMODEL = nullptr;
  TSkinLabel* LabelVERSION = nullptr;
  TSkinLabel* labelSTATUS1 = nullptr;
  TSkinLabel* labelSTATUS2 = nullptr;
  TSkinLabel* labelSTATUS3 = nullptr;

 private:
  void BuildControls(TImageDataBase& store);
  void InitUpdateForm(TImageDataBase& store);
  void FinalizeUpdateForm();
  void StartUpdateDeviceReaders();
  void RestartUpdateDeviceReaders();
  void TimerDeviceArrialTimer();
  void uiHIDDataBootData(std::uint8_t ReportID, const std::uint8_t* Data, std::uint16_t Size);
  void SetUpdateStatus(int n, const QString& text);
  void SetAllUpdateStatus(bool ok);
  void EnableUpdateControls(bool on);
  void UpdatePause(int ms);
  void ShowUpdateMessage(const QString& text, const QString& detail = QString());

  std::unique_ptr<TuiHIDData> uiHIDDataDevice;
  std::unique_ptr<TuiHIDData> uiHIDDataBoot;
  TuiHIDEvent* uiHIDEvent1 = nullptr;
  QTimer* TimerDeviceArrial = nullptr;
  std::unique_ptr<THidFirmwareDevices> FDevices;
  std::unique_ptr<TFirmwareUpdater> FUpdater;
  std::vector<std::uint8_t> FReadyBINBytesStream;
  std::unique_ptr<TFIRMWARE_BIN_INFO> FReadyBINInfo;
  bool FUpdating = false;
};

// Opens the firmware update window modally and returns its modal result (1 or 2).
int ShowFirmwareUpdate();

}  // namespace quorv
