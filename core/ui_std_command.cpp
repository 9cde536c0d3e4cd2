#include "core/ui_std_command.h"

#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <poll.h>
#include <span>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

#include "core/driver_installation.h"
#include "core/ui_hid_event.h"
#include "platform/driver_channel.h"
#include "platform/folders.h"
#include "platform/hid_backend.h"
#include "platform/ini_file.h"

namespace quorv {

using namespace platform;

// A manual-reset event that poll() can wait on together with others: set, it stays
// readable until reset.
class TuiSTDCommand::TEventFd {
 public:
  TEventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~TEventFd() { ::close(fd_); }
  TEventFd(const TEventFd&) = delete;
  TEventFd& operator=(const TEventFd&) = delete;

  int Fd() const { return fd_; }
  void Set() {
    const std::uint64_t one = 1;
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  void Reset() {
    std::uint64_t value;
    while (::read(fd_, &value, sizeof value) < 0 && errno == EINTR) {
    }
  }
  bool IsSet() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  int fd_;
};

namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::toupper(x) < std::toupper(y);
  });
}

// The list is sorted ignoring case and searched with that order; it stays sorted after
// the first lookup, so later lookups see it in the same order.
bool AnyInSortedList(std::vector<std::string>& list, const std::vector<std::string>& ids) {
  std::stable_sort(list.begin(), list.end(), LessIgnoringCase);
  return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
    return std::binary_search(list.begin(), list.end(), id, LessIgnoringCase);
  });
}

// Keys "id1" .. "id101" up to the first missing or empty value.
std::vector<std::string> ReadIdList(const IniFile& ini, std::string_view section) {
  std::vector<std::string> ids;
  for (int i = 1; i <= TuiSTDCommand::kMaxListIds; ++i) {
    std::string value = ini.ReadString(section, "id" + std::to_string(i), "");
    if (value.empty()) break;
    ids.push_back(std::move(value));
  }
  return ids;
}

// Which turn event wakes which thread: thread 0 waits for event 0 and hands over to 1.
enum WaitResult { kTurn, kStop };

WaitResult WaitForTurnOrStop(int turnFd, int stopFd) {
  pollfd fds[2] = {{stopFd, POLLIN, 0}, {turnFd, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw std::system_error(errno, std::generic_category(), "poll");
    // A stop wins over a turn that came at the same time, so a stop is never outrun.
    if (fds[0].revents != 0) return kStop;
    if (fds[1].revents != 0) return kTurn;
  }
}

}  // namespace

TuiSTDCommand::TuiSTDCommand(QObject* AOwner) : QObject(AOwner) { InitCommand(); }

TuiSTDCommand::~TuiSTDCommand() { FinalizeCommand(); }

void TuiSTDCommand::InitCommand() {
  FActive = false;
  FTimerToStartMonitor = new QTimer(this);
  FTimerToStartMonitor->setSingleShot(true);
  FTimerToStartMonitor->setInterval(kTimerToStartMonitorInterval);
  connect(FTimerToStartMonitor, &QTimer::timeout, this, [this] { TimerToStartMonitorTimer(); });

  FGlobalEvent = std::make_unique<TEventFd>();
  for (auto& event : FGlobalDataEvents) event = std::make_unique<TEventFd>();
  FUSBGuid = kHidSetupClass;
  LoadConfig();

  FReadIOCode = 0;
  FWriteIOCode = 0;
  FDeviceDataInitIOCode = 0;
  FReadDeviceOpen = false;
  FDevicePath = "\\\\.\\" + FDriverInfo.DeviceName;
  FInputReportLength = 0;
  FOutputReportLength = 0;

  FHIDEvent = new TuiHIDEvent(this);
  FHIDEvent->OnDeviceArrival = [this](TuiHIDEvent&) { HIDEventDeviceArrival(); };
  FHIDEvent->OnDeviceRemove = [this](TuiHIDEvent&) { HIDEventDeviceRemove(); };
}

void TuiSTDCommand::LoadConfig() {
  const IniFile ini = IniFile::Load(ProgramFolder() / "config.ini");
  FHidDeviceList = ReadIdList(ini, "devicelist");
  FUsbDeviceList = ReadIdList(ini, "usbdevicelist");
  const TDriverInfo defaults;
  FDriverInfo.InfFileName = ini.ReadString("DEVICE", "InfFileName", defaults.InfFileName);
  FDriverInfo.FileName = ini.ReadString("DEVICE", "FileName", defaults.FileName);
  FDriverInfo.ServiceName = ini.ReadString("DEVICE", "ServiceName", defaults.ServiceName);
  FDriverInfo.ServiceNamex86 = ini.ReadString("DEVICE", "ServiceNamex86", defaults.ServiceNamex86);
  FDriverInfo.ServiceNamex64 = ini.ReadString("DEVICE", "ServiceNamex64", defaults.ServiceNamex64);
  FDriverInfo.DeviceName = ini.ReadString("DEVICE", "DeviceName", defaults.DeviceName);
  FDriverInfo.WHQL = ini.ReadInteger("DEVICE", "WHQL", defaults.WHQL);
  FDriverInfo.X32WHQL = ini.ReadInteger("DEVICE", "X32WHQL", defaults.X32WHQL);
  FDriverInfo.UpperFilter = ini.ReadInteger("DEVICE", "UpperFilter", defaults.UpperFilter);
}

void TuiSTDCommand::FinalizeCommand() {
  // The threads are stopped and joined first: they use the events, the read device and
  // this object, and must not outlive any of them.
  StopMonitorThreads();
  // No device-change event may reach a half-destroyed component.
  delete FHIDEvent;
  FHIDEvent = nullptr;
  if (FTimerToStartMonitor) FTimerToStartMonitor->stop();
}

// --- the driver's device -------------------------------------------------------------------

std::uint32_t TuiSTDCommand::DeviceRW(void* Buffer, std::int32_t Count, std::uint32_t IoControlCode) {
  if (Count < 0 || (Count > 0 && Buffer == nullptr)) return ERROR_INVALID_PARAMETER;
  try {
    auto* bytes = static_cast<std::uint8_t*>(Buffer);
    const auto length = static_cast<std::uint32_t>(Count);
    std::vector<std::uint8_t> returned;
    const WinError result = DriverIoControl(FDriverInfo.DeviceName, IoControlCode, std::span(bytes, length),
                                            length, returned);
    // Only a request that succeeded hands bytes back; a device that did not open, or a
    // request that failed, leaves the caller's buffer as it was.
    if (result == ERROR_SUCCESS && !returned.empty()) std::memcpy(bytes, returned.data(), returned.size());
    return result;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
}

bool TuiSTDCommand::IsDeviceExist() {
  try {
    return DriverDeviceOpens(FDriverInfo.DeviceName);
  } catch (...) {
    return false;
  }
}

// --- hardware-id lists and presence --------------------------------------------------------

bool TuiSTDCommand::HardwareIdsInConfigHidList(const std::vector<std::string>& strHardwareIDs) {
  return AnyInSortedList(FHidDeviceList, strHardwareIDs);
}

bool TuiSTDCommand::HardwareIdsInConfigUsbList(const std::vector<std::string>& strHardwareIDs) {
  return AnyInSortedList(FUsbDeviceList, strHardwareIDs);
}

bool TuiSTDCommand::AnyPresentHardwareId(const std::function<bool(const std::vector<std::string>&)>& test) {
  try {
    // Every HID collection is a device of the HID setup class; the backends list the
    // present ones only.
    for (const auto& info : EnumerateHidInterfaces()) {
      if (test(info.HardwareIds)) return true;
    }
  } catch (const std::exception& error) {
    qWarning("TuiSTDCommand: listing the HID devices failed: %s", error.what());
  }
  return false;
}

bool TuiSTDCommand::IsHIDDeviceExist() {
  return AnyPresentHardwareId([this](const std::vector<std::string>& ids) { return HardwareIdsInConfigHidList(ids); });
}

bool TuiSTDCommand::ISHIDDeviceExist(const std::string& VidPid) {
  return AnyPresentHardwareId([&](const std::vector<std::string>& ids) {
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return SameNameIgnoringCase(id, VidPid); });
  });
}

// --- driver installation -------------------------------------------------------------------

WinError TuiSTDCommand::HidInstallDriver(bool Install) {
  if (!FDriverInstallPlatform) FDriverInstallPlatform = StandInDriverInstallPlatform();
  // Nothing on this road shows a message or throws at its caller: every failure is a result.
  try {
    TDriverInstallation installation(
        FDriverInfo, [this](const std::vector<std::string>& ids) { return HardwareIdsInConfigUsbList(ids); },
        FUSBGuid, *FDriverInstallPlatform);
    return installation.HidInstallDriver(Install);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::exception& error) {
    qWarning("TuiSTDCommand: driver installation failed: %s", error.what());
    return ERROR_GEN_FAILURE;
  }
}

void TuiSTDCommand::SetDriverInstallPlatform(std::shared_ptr<DriverInstallPlatform> installPlatform) {
  FDriverInstallPlatform = std::move(installPlatform);
}

// --- events --------------------------------------------------------------------------------

bool TuiSTDCommand::StartTimerPending() const { return FTimerToStartMonitor->isActive(); }

void TuiSTDCommand::RestartTimerToStartMonitor() {
  FTimerToStartMonitor->stop();
  FTimerToStartMonitor->start();
}

// Raises one of the owner's device events at the event boundary. The handler runs from a
// copy: it may destroy this component, and with it the member it was assigned to. False
// when the component is gone.
bool TuiSTDCommand::RaiseDeviceEvent(TNotifyEvent handler) {
  if (!handler) return true;
  QPointer<TuiSTDCommand> self(this);
  try {
    handler(*FHIDEvent);
  } catch (const std::exception& error) {
    qCritical("%s", error.what());
  }
  return !self.isNull();
}

void TuiSTDCommand::HIDEventDeviceArrival() {
  if (!RaiseDeviceEvent(OnDeviceArrialEvent)) return;
  RestartTimerToStartMonitor();
}

void TuiSTDCommand::HIDEventDeviceRemove() {
  if (!RaiseDeviceEvent(OnDeviceRemovalEvent)) return;
  // The threads are stopped and joined before the read device is closed under them.
  StopMonitorThreads();
  RestartTimerToStartMonitor();
}

void TuiSTDCommand::TimerToStartMonitorTimer() {
  FTimerToStartMonitor->stop();
  SetMonitorActive(true);
}

// --- monitor machinery ---------------------------------------------------------------------

void TuiSTDCommand::SetDeviceInitData(const void* DeviceInitData, std::uint32_t DeviceInitDataSize,
                                      std::uint32_t DeviceInitIoControlCode, std::uint32_t ReadIoControlCode,
                                      std::int32_t AInputReportLength, std::int32_t AOutputReportLength) {
  if (DeviceInitDataSize == 0 || DeviceInitData == nullptr) return;
  const auto* bytes = static_cast<const std::uint8_t*>(DeviceInitData);
  FDeviceInitData.assign(bytes, bytes + DeviceInitDataSize);
  FDeviceDataInitIOCode = DeviceInitIoControlCode;
  FReadIOCode = ReadIoControlCode;
  FInputReportLength = static_cast<std::uint32_t>(std::max(AInputReportLength, 0));
  FOutputReportLength = static_cast<std::uint32_t>(std::max(AOutputReportLength, 0));
}

void TuiSTDCommand::SetMonitorData() {
  if (FDeviceInitData.empty()) return;
  // The init buffer is the request's buffer: what the driver writes back replaces it.
  const auto count = static_cast<std::int32_t>(std::min<std::size_t>(FDeviceInitData.size(), INT32_MAX));
  DeviceRW(FDeviceInitData.data(), count, FDeviceDataInitIOCode);
}

void TuiSTDCommand::SetMonitorData(const void* DeviceInitData, std::uint32_t DeviceInitDataSize,
                                   std::uint32_t DeviceInitIoControlCode, std::uint32_t ReadIoControlCode,
                                   std::int32_t AInputReportLength, std::int32_t AOutputReportLength) {
  if (DeviceInitDataSize == 0 || DeviceInitData == nullptr) return;
  SetDeviceInitData(DeviceInitData, DeviceInitDataSize, DeviceInitIoControlCode, ReadIoControlCode,
                    AInputReportLength, AOutputReportLength);
  SetMonitorData();
}

bool TuiSTDCommand::OpenReadDevice() {
  if (!FReadDeviceOpen) FReadDeviceOpen = IsDeviceExist();
  return FReadDeviceOpen;
}

void TuiSTDCommand::StopMonitorThreads() {
  FGlobalEvent->Set();
  FActive = false;
  for (auto& thread : FMonitorThreads) {
    if (thread.joinable()) thread.join();
  }
  FReadDeviceOpen = false;
}

int TuiSTDCommand::MonitorThreadCount() const {
  return static_cast<int>(std::count_if(FMonitorThreads.begin(), FMonitorThreads.end(),
                                        [](const std::thread& t) { return t.joinable(); }));
}

void TuiSTDCommand::SetMonitorActive(bool active) {
  if (FDeviceInitData.empty()) return;
  // Threads that ended by themselves (a failed read) are joined here too.
  StopMonitorThreads();
  if (!active || !OpenReadDevice()) return;

  FActive = true;
  SetMonitorData();
  for (auto& event : FGlobalDataEvents) event->Reset();
  FGlobalEvent->Reset();
  FGlobalDataEvents[0]->Set();
  const TDataReceivedEvent onData = OnDataReceived;
  try {
    for (int i = 0; i < 2; ++i) {
      FMonitorThreads[i] = std::thread([this, i, onData] { MonitorThreadRun(i, onData); });
    }
  } catch (const std::system_error& error) {
    qCritical("TuiSTDCommand: the monitor threads could not start: %s", error.what());
    StopMonitorThreads();
  }
}

void TuiSTDCommand::MonitorThreadRun(int index, TDataReceivedEvent onData) {
  // Nothing may leave a thread: an exception here would end the whole program.
  try {
    TEventFd& turn = *FGlobalDataEvents[index];
    TEventFd& other = *FGlobalDataEvents[1 - index];
    std::vector<std::uint8_t> input(kMonitorBufferBytes), output(kMonitorBufferBytes);
    for (;;) {
      if (WaitForTurnOrStop(turn.Fd(), FGlobalEvent->Fd()) == kStop) break;
      turn.Reset();
      std::uint32_t bytesReturned = 0;
      if (MonitorReadOnce(input, output, bytesReturned) != ERROR_SUCCESS) break;
      // The other thread puts the next read in while this one delivers.
      other.Set();
      if (bytesReturned > 0 && onData) onData(output.data(), bytesReturned);
    }
  } catch (const std::exception& error) {
    qCritical("TuiSTDCommand: monitor thread ended: %s", error.what());
  } catch (...) {
    qCritical("TuiSTDCommand: monitor thread ended by an unknown error");
  }
}

std::uint32_t TuiSTDCommand::MonitorReadOnce(std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& output,
                                             std::uint32_t& bytesReturned) {
  bytesReturned = 0;
  if (!FReadDeviceOpen) return ERROR_INVALID_HANDLE;
  // The lengths come from the caller of SetDeviceInitData: a read never goes past the
  // thread's own buffers.
  const std::uint32_t inputLength = std::min<std::uint32_t>(FInputReportLength, kMonitorBufferBytes);
  const std::uint32_t outputLength = std::min<std::uint32_t>(FOutputReportLength, kMonitorBufferBytes);
  std::vector<std::uint8_t> returned;
  const WinError result = DriverIoControlUntilStopped(FDriverInfo.DeviceName, FReadIOCode,
                                                      std::span(input.data(), inputLength), outputLength, returned,
                                                      FGlobalEvent->Fd());
  // A stop cancels the pending read; the read counts as still pending, as a cancelled
  // overlapped request does.
  if (result == ERROR_OPERATION_ABORTED && FGlobalEvent->IsSet()) return ERROR_IO_PENDING;
  if (result != ERROR_SUCCESS) return result;
  std::copy(returned.begin(), returned.end(), output.begin());
  bytesReturned = static_cast<std::uint32_t>(returned.size());
  return ERROR_SUCCESS;
}

}  // namespace quorv
