#pragma once
// TuiSTDCommand: the core's access to the mouse filter driver. It reads the driver's
// settings and two hardware-id lists from "config.ini" beside the program, sends one I/O
// control request at a time to the driver's device (DeviceRW), tells whether that device
// opens and whether a listed mouse is present, and carries the driver's read ("monitor")
// machinery: two threads that take turns keeping one read request pending at the driver.
//
// The driver's device is reached through the driver channel (platform/driver_channel.h):
// on this platform no kernel filter driver exists, and the stand-in of `virtual-mouse`
// answers in its place. Each request opens the device, sends and closes it again; nothing
// stays open between requests.
//
// Threads: everything runs on the thread that created the component (the Qt event loop),
// except OnDataReceived, which the monitor threads raise.
#include <QObject>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win_error.h"

class QTimer;

namespace quorv::platform {
class DriverInstallPlatform;
}

namespace quorv {

class TuiHIDEvent;

// The driver settings of section "DEVICE" of "config.ini".
struct TDriverInfo {
  std::string InfFileName = "usbkvtd00001.inf";
  std::string FileName = "usbkvtd00001.sys";
  std::string ServiceName = "usbkvtd00001";
  std::string ServiceNamex86 = "usbkvtd00001";
  std::string ServiceNamex64 = "usbkvtd00001";
  std::string DeviceName = "usbkvtd00001";
  std::int32_t WHQL = 0;
  std::int32_t X32WHQL = 0;
  std::int32_t UpperFilter = 0;
};

using TDataReceivedEvent = std::function<void(const void* Buffer, std::uint32_t BufferSize)>;
using TNotifyEvent = std::function<void(QObject& Sender)>;

class TuiSTDCommand : public QObject {
 public:
  // The HID device setup class, which the presence checks enumerate.
  static constexpr const char* kHidSetupClass = "{745A17A0-74D3-11D0-B6FE-00A0C90F57DA}";
  static constexpr int kTimerToStartMonitorInterval = 1500;  // ms
  static constexpr int kMaxListIds = 101;
  // Each monitor thread's own input and output buffers.
  static constexpr std::uint32_t kMonitorBufferBytes = 10240;

  explicit TuiSTDCommand(QObject* AOwner = nullptr);
  // Stops and joins the monitor threads before anything they use goes away.
  ~TuiSTDCommand() override;
  TuiSTDCommand(const TuiSTDCommand&) = delete;
  TuiSTDCommand& operator=(const TuiSTDCommand&) = delete;

  // One synchronous request: `Buffer` is input and output, `Count` both lengths; the
  // driver may write up to `Count` bytes back. 0 success, 21 when the device cannot be
  // opened (the buffer is then unchanged), else the request's Windows error code.
  std::uint32_t DeviceRW(void* Buffer, std::int32_t Count, std::uint32_t IoControlCode);
  // Whether the driver's device opens now; nothing stays open.
  bool IsDeviceExist();

  // The component's own lists (hardware ids of "devicelist" and "usbdevicelist"), in the
  // order of "config.ini" until the first lookup sorts them.
  std::vector<std::string>& GetHIDDeviceList() { return FHidDeviceList; }
  std::vector<std::string>& GetUSBDeviceList() { return FUsbDeviceList; }
  // Whether one of `strHardwareIDs` is in the list: whole ids, ignoring case. The list is
  // sorted ignoring case on the first lookup and stays sorted.
  bool HardwareIdsInConfigHidList(const std::vector<std::string>& strHardwareIDs);
  bool HardwareIdsInConfigUsbList(const std::vector<std::string>& strHardwareIDs);
  // A present HID device has a hardware id of the "devicelist" list.
  bool IsHIDDeviceExist();
  // A present HID device has the hardware id `VidPid` (the whole id, ignoring case).
  bool ISHIDDeviceExist(const std::string& VidPid);

  // Installs (true) or removes (false) the filter driver on every present device listed in
  // "usbdevicelist" (see core/driver_installation.h). Blocks until the installer tool ends.
  // 0 when every handled device succeeded, else the first failure's Windows error code.
  platform::WinError HidInstallDriver(bool Install);
  // The system the installation works on; the stand-in of this platform unless set.
  void SetDriverInstallPlatform(std::shared_ptr<platform::DriverInstallPlatform> installPlatform);

  // The monitor machinery. Size 0 stores nothing; negative lengths count as 0, and a
  // read never uses more than a thread's buffers hold.
  void SetDeviceInitData(const void* DeviceInitData, std::uint32_t DeviceInitDataSize,
                         std::uint32_t DeviceInitIoControlCode, std::uint32_t ReadIoControlCode,
                         std::int32_t AInputReportLength, std::int32_t AOutputReportLength);
  // Sends the stored init buffer; the second form stores new init data first.
  void SetMonitorData();
  void SetMonitorData(const void* DeviceInitData, std::uint32_t DeviceInitDataSize,
                      std::uint32_t DeviceInitIoControlCode, std::uint32_t ReadIoControlCode,
                      std::int32_t AInputReportLength, std::int32_t AOutputReportLength);
  void StartMonitorDevice() { SetMonitorActive(true); }
  void StopMonitorDevice() { SetMonitorActive(false); }
  // The start timer (1500 ms): restarted by every arrival and removal.
  bool StartTimerPending() const;

  std::uint32_t ReadIOCode() const { return FReadIOCode; }
  void SetReadIOCode(std::uint32_t value) { FReadIOCode = value; }
  std::uint32_t WriteIOCode() const { return FWriteIOCode; }
  void SetWriteIOCode(std::uint32_t value) { FWriteIOCode = value; }
  std::uint32_t DeviceDataInitIOCode() const { return FDeviceDataInitIOCode; }
  void SetDeviceDataInitIOCode(std::uint32_t value) { FDeviceDataInitIOCode = value; }

  const TDriverInfo& DriverInfo() const { return FDriverInfo; }
  // "\\.\" followed by the device name: the driver's device as the settings name it.
  const std::string& DevicePath() const { return FDevicePath; }
  const std::string& UsbGuid() const { return FUSBGuid; }
  bool MonitorActive() const { return FActive; }
  // Monitor threads that have not been joined yet.
  int MonitorThreadCount() const;

  // Raised when the inner device-change component reports an arrival or a removal; the
  // sender is that component.
  TNotifyEvent OnDeviceArrialEvent;
  TNotifyEvent OnDeviceRemovalEvent;
  // Raised on a monitor thread with the bytes of one completed read (never 0 bytes); the
  // buffer is valid during the call only. A handler must pass work to the main thread
  // itself and must not wait for it. Taken when the machinery starts.
  TDataReceivedEvent OnDataReceived;

 private:
  class TEventFd;
  struct TMonitorThread;

  void InitCommand();
  void FinalizeCommand();
  void LoadConfig();

  bool RaiseDeviceEvent(TNotifyEvent handler);
  void HIDEventDeviceArrival();
  void HIDEventDeviceRemove();
  void TimerToStartMonitorTimer();
  void RestartTimerToStartMonitor();

  void SetMonitorActive(bool active);
  // Signals the stop, joins both threads and closes the read device.
  void StopMonitorThreads();
  void MonitorThreadRun(int index, TDataReceivedEvent onData);
  std::uint32_t MonitorReadOnce(std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output,
                                std::uint32_t& bytesReturned);
  bool OpenReadDevice();
  bool AnyPresentHardwareId(const std::function<bool(const std::vector<std::string>&)>& test);

  // The read device of the monitor: one request per opening on this platform, so "open"
  // means the device answered when the machinery started and no stop has closed it since.
  std::atomic<bool> FReadDeviceOpen{false};
  std::string FDevicePath;
  std::atomic<std::uint32_t> FInputReportLength{0};
  std::atomic<std::uint32_t> FOutputReportLength{0};
  // Read by the monitor threads, written on the main thread.
  std::atomic<bool> FActive{false};
  std::vector<std::string> FHidDeviceList;
  std::vector<std::string> FUsbDeviceList;
  std::atomic<std::uint32_t> FReadIOCode{0};
  std::uint32_t FWriteIOCode = 0;
  std::uint32_t FDeviceDataInitIOCode = 0;
  std::unique_ptr<TEventFd> FGlobalEvent;
  std::array<std::unique_ptr<TEventFd>, 2> FGlobalDataEvents;
  std::vector<std::uint8_t> FDeviceInitData;
  QTimer* FTimerToStartMonitor = nullptr;
  std::string FUSBGuid;
  TDriverInfo FDriverInfo;
  std::array<std::thread, 2> FMonitorThreads;
  TuiHIDEvent* FHIDEvent = nullptr;
  std::shared_ptr<platform::DriverInstallPlatform> FDriverInstallPlatform;
};

}  // namespace quorv
