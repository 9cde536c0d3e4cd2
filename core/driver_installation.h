#pragma once
// Installing and removing the mouse filter driver on the present listed mice: the road behind
// TuiSTDCommand::HidInstallDriver. A device is handled when one of its hardware ids is in
// "usbdevicelist"; it gets the driver when the filter is missing or the device reports a
// problem, and loses it on removal when the filter is there. The driver-package installer
// tool "DIFxCmd.exe" does the work when the driver is signed for the system (WHQL, and either
// X32WHQL or 64-bit Windows); otherwise it is done by hand: the driver file is copied into
// the drivers folder, its kernel service created, the service name entered in the device's
// filter list and the device restarted.
//
// Every system call goes through platform::DriverInstallPlatform. Results are Windows error
// codes, 0 for success.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/driver_install_platform.h"

namespace quorv {

struct TDriverInfo;

// The installer tool's folder, program and arguments for one run.
struct TDriverPackageCommand {
  std::filesystem::path Folder;
  std::filesystem::path Tool;
  std::vector<std::string> Arguments;
};

class TDriverInstallation {
 public:
  using THardwareIdTest = std::function<bool(const std::vector<std::string>&)>;

  static constexpr std::uint8_t kWindowsXP64 = 13;
  static constexpr auto kRestartPause = std::chrono::milliseconds(100);

  // `inUsbList` tells whether hardware ids are in "usbdevicelist"; `setupClass` is the device
  // setup class to enumerate.
  TDriverInstallation(const TDriverInfo& info, THardwareIdTest inUsbList, std::string setupClass,
                      platform::DriverInstallPlatform& platform);

  // Every present device is visited. 0 when every handled device succeeded (or none needed
  // it), else the first failure; later devices are still handled.
  platform::WinError HidInstallDriver(bool Install);

  bool DeviceHasProblem(const platform::SetupDevice& device);
  // Whether Windows is 64-bit: the process runs under WOW64, or is itself 64-bit, and the
  // system's processor is x64 or IA-64.
  bool IsWow64System();
  // The tool's exit code (0 success), or the reason it could not run.
  platform::WinError RunDriverPackageInstaller(const std::string& hardwareId, bool install);
  platform::WinError ManualInstallDriver(const platform::SetupDevice& device);
  platform::WinError ManualUninstallDriver(const platform::SetupDevice& device);
  platform::WinError ControlDriverService(bool install, const std::string& serviceName,
                                          const std::filesystem::path& driverFile);
  platform::WinError InstallDriverService(const std::string& serviceName, const std::filesystem::path& driverFile,
                                          platform::ServiceManager& manager);
  platform::WinError RemoveDriverService(const std::string& serviceName, const std::filesystem::path& driverFile,
                                         platform::ServiceManager& manager);
  platform::WinError ChangeDeviceState(const platform::SetupDevice& device, bool enable);

  // The tool's folder, program and arguments for an install or a removal.
  static TDriverPackageCommand DriverPackageCommand(const std::filesystem::path& programFolder,
                                                    const std::string& infFileName, bool install, bool wow64,
                                                    std::uint8_t versionCode);
  // The driver file's place in the program folder and in the drivers folder.
  std::filesystem::path DriverFileSource();
  std::filesystem::path DriverFileTarget();

 private:
  platform::WinError InstallOnDevice(const platform::SetupDevice& device, bool install);
  const std::vector<std::string>& FilterList(const platform::SetupDevice& device) const;
  std::uint32_t FilterProperty() const;
  bool FilterPresent(const platform::SetupDevice& device) const;
  platform::WinError CopyDriverFile(const std::filesystem::path& source, const std::filesystem::path& target);
  void RestartDevice(const platform::SetupDevice& device);

  const TDriverInfo& FInfo;
  THardwareIdTest FInUsbList;
  std::string FSetupClass;
  platform::DriverInstallPlatform& FPlatform;
};

}  // namespace quorv
