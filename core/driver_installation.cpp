/*
 * Walks the present devices of one setup class and installs or removes a filter driver on each
 * device whose hardware ids pass the usbdevicelist test. HidInstallDriver decides for each device
 * from its filter list and its problem status. InstallOnDevice then picks the route: either the
 * driver-package tool runs, or the work is done by hand. By hand, the driver file is copied, the
 * kernel service is set up, the device's upper or lower filter list is rewritten and the device is
 * restarted. FInfo supplies the list choice, the file and service names and the signed flags;
 * every system call goes through FPlatform.
 */
#include "core/driver_installation.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/system_info.h"
#include "core/ui_std_command.h"
#include "platform/atomic_file.h"

namespace quorv {

using namespace platform;

namespace {

// Equal only when both strings have the same length and each pair of bytes matches after
// std::toupper. Bytes pass through unsigned char so values above 127 never reach toupper as
// negative numbers.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::toupper(x) == std::toupper(y);
  });
}

bool ContainsIgnoringCase(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return SameIgnoringCase(item, name); });
}

// The driver file name comes from "config.ini" and becomes part of two paths: only a plain
// file name may, so that no name can reach outside the two driver folders.
bool IsPlainFileName(const std::string& name) {
  // Rejects an empty name, ".", "..", any slash, backslash or colon, and any embedded null byte.
  // For example "..\x.sys" and "C:x.sys" both fail.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

TDriverInstallation::TDriverInstallation(const TDriverInfo& info, THardwareIdTest inUsbList, std::string setupClass,
                                         DriverInstallPlatform& platform)
    : FInfo(info), FInUsbList(std::move(inUsbList)), FSetupClass(std::move(setupClass)), FPlatform(platform) {}

// --- the whole road --------------------------------------------------------------------------

WinError TDriverInstallation::HidInstallDriver(bool Install) {
  std::vector<SetupDevice> devices;
  // If enumeration fails, the call ends before any device is touched. An empty device list returns
  // success.
  const WinError listed = FPlatform.PresentDevices(FSetupClass, devices);
  if (listed != ERROR_SUCCESS) return listed;
  WinError first = ERROR_SUCCESS;
  for (const SetupDevice& device : devices) {
    // Devices outside the list are skipped and never change the result.
    if (!FInUsbList(device.HardwareIds)) continue;
    const bool present = FilterPresent(device);
    // The problem status is only asked for when the filter is present. Install runs when the
    // filter is missing or the device reports a problem; removal runs only when the filter is
    // present. A repeated call therefore leaves finished devices alone.
    const bool problem = present && DeviceHasProblem(device);
    WinError result = ERROR_SUCCESS;
    if (Install && (!present || problem)) {
      result = InstallOnDevice(device, true);
    } else if (!Install && present) {
      result = InstallOnDevice(device, false);
    }
    // Keeps the first non-zero result; later results no longer overwrite it. For example, results
    // 0, 5, 2 give 5.
    if (first == ERROR_SUCCESS) first = result;
  }
  return first;
}

WinError TDriverInstallation::InstallOnDevice(const SetupDevice& device, bool install) {
  // The tool is used only when WHQL is set and either X32WHQL is set or Windows is 64-bit; every
  // other case takes the manual route. A device with no hardware ids passes an empty id.
  if (FInfo.WHQL != 0 && (FInfo.X32WHQL != 0 || IsWow64System())) {
    return RunDriverPackageInstaller(device.HardwareIds.empty() ? std::string() : device.HardwareIds.front(), install);
  }
  return install ? ManualInstallDriver(device) : ManualUninstallDriver(device);
}

const std::vector<std::string>& TDriverInstallation::FilterList(const SetupDevice& device) const {
  // Any UpperFilter value other than 1 selects the lower filters. FilterProperty makes the same
  // test, so the list that is read and the property that is written always match.
  return FInfo.UpperFilter == 1 ? device.UpperFilters : device.LowerFilters;
}

std::uint32_t TDriverInstallation::FilterProperty() const {
  return FInfo.UpperFilter == 1 ? SPDRP_UPPERFILTERS : SPDRP_LOWERFILTERS;
}

bool TDriverInstallation::FilterPresent(const SetupDevice& device) const {
  return ContainsIgnoringCase(FilterList(device), FInfo.ServiceName);
}

bool TDriverInstallation::DeviceHasProblem(const SetupDevice& device) {
  std::uint32_t status = 0;
  // A failed status query counts as no problem.
  return FPlatform.GetDevNodeStatus(device, status) && (status & DN_HAS_PROBLEM) != 0;
}

bool TDriverInstallation::IsWow64System() {
  // The question is whether Windows is 64-bit. A 32-bit program learns it from WOW64; a
  // 64-bit program is never under WOW64 and would take the 32-bit driver if it asked only that.
  const bool wow64OrNative64 = FPlatform.ProcessIsWow64() || sizeof(void*) == 8;
  // Both conditions must hold. A 32-bit process on x64 Windows gets true from WOW64 and AMD64; any
  // other architecture value gives false, even for a 64-bit process.
  const std::uint16_t architecture = FPlatform.OSVersionRecord().NativeArchitecture;
  return wow64OrNative64 &&
         (architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64);
}

// --- the installer tool ----------------------------------------------------------------------

TDriverPackageCommand TDriverInstallation::DriverPackageCommand(const std::filesystem::path& programFolder,
                                                                const std::string& infFileName, bool install,
                                                                bool wow64, std::uint8_t versionCode) {
  TDriverPackageCommand command;
  const bool xp64 = versionCode == kWindowsXP64;
  // A system that is not 64-bit gets DRIVERX86. A 64-bit system with version code kWindowsXP64
  // gets XP64, and any other 64-bit system gets DRIVERX64.
  command.Folder = programFolder / (!wow64 ? "DRIVERX86" : xp64 ? "XP64" : "DRIVERX64");
  command.Tool = command.Folder / "DIFxCmd.exe";
  // The file name is one argument of its own, whatever spaces or quotes it holds.
  command.Arguments = {install ? "/i" : "/u", infFileName};
  // On the kWindowsXP64 code the tool gets only the verb and the file name. Otherwise silent and
  // force flags are added, plus file deletion on removal; for example a removal gives /u, the inf
  // name, DRIVER_PACKAGE_SILENT, DRIVER_PACKAGE_FORCE, DRIVER_PACKAGE_DELETE_FILES.
  if (!xp64) {
    command.Arguments.push_back("DRIVER_PACKAGE_SILENT");
    command.Arguments.push_back("DRIVER_PACKAGE_FORCE");
    if (!install) command.Arguments.push_back("DRIVER_PACKAGE_DELETE_FILES");
  }
  return command;
}

WinError TDriverInstallation::RunDriverPackageInstaller(const std::string& /*hardwareId*/, bool install) {
  // The package names its devices itself; the hardware id is not passed on.
  const TDriverPackageCommand command =
      DriverPackageCommand(FPlatform.ProgramFolder(), FInfo.InfFileName, install, IsWow64System(),
                           ClassifyWindowsVersion(FPlatform.OSVersionRecord()));
  std::uint32_t exitCode = 0;
  const WinError started = FPlatform.RunProgram(command.Tool, command.Arguments, command.Folder, exitCode);
  // A failure to start the tool wins. Otherwise the tool's exit code is returned unchanged, so any
  // non-zero code counts as a failure in HidInstallDriver.
  return started != ERROR_SUCCESS ? started : exitCode;
}

// --- by hand ---------------------------------------------------------------------------------

std::filesystem::path TDriverInstallation::DriverFileSource() {
  // Uses the same 64-bit test as the tool's folder, but XP64 is never chosen here.
  return FPlatform.ProgramFolder() / (IsWow64System() ? "DRIVERX64" : "DRIVERX86") / FInfo.FileName;
}

std::filesystem::path TDriverInstallation::DriverFileTarget() {
  return FPlatform.WindowsFolder() / "System32" / "Drivers" / FInfo.FileName;
}

WinError TDriverInstallation::CopyDriverFile(const std::filesystem::path& source,
                                             const std::filesystem::path& target) {
  // The new file is copied beside the target and renamed over it, so a failed copy leaves
  // the driver that the service already points at in place instead of deleting it first.
  std::error_code ec;
  // A missing source stops the copy before the target folder is touched.
  if (!std::filesystem::is_regular_file(source, ec)) return ERROR_FILE_NOT_FOUND;
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) return WinErrorFromErrno(ec.value());
  // The temporary file sits in the target's own folder, so the rename never crosses folders. For
  // example, target Drivers/x.sys gives Drivers/ followed by kAtomicTempPrefix and x.sys.
  const std::filesystem::path temporary = target.parent_path() / (kAtomicTempPrefix + target.filename().string());
  std::filesystem::copy_file(source, temporary, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(temporary, target, ec);
  if (!ec) return ERROR_SUCCESS;
  std::error_code ignored;
  // On any failure the temporary copy is removed, ignoring any error from that removal, and the
  // copy or rename error is returned.
  std::filesystem::remove(temporary, ignored);
  return WinErrorFromErrno(ec.value());
}

void TDriverInstallation::RestartDevice(const SetupDevice& device) {
  // Disables the device, waits kRestartPause, then enables it; the results of both state changes
  // are dropped.
  ChangeDeviceState(device, false);
  FPlatform.Sleep(kRestartPause);
  ChangeDeviceState(device, true);
}

WinError TDriverInstallation::ManualInstallDriver(const SetupDevice& device) {
  // Checked before any path is built from FileName, so a bad name copies nothing and creates no
  // service.
  if (!IsPlainFileName(FInfo.FileName)) return ERROR_INVALID_NAME;
  const std::filesystem::path target = DriverFileTarget();
  // The order matters: the file must be in place before the service points at it, and the service
  // must exist before its name enters the filter list.
  if (const WinError copied = CopyDriverFile(DriverFileSource(), target); copied != ERROR_SUCCESS) return copied;
  if (const WinError service = ControlDriverService(true, FInfo.ServiceName, target); service != ERROR_SUCCESS) {
    return service;
  }
  // Other drivers' filters of the device stay; this driver's name is added once.
  std::vector<std::string> filters = FilterList(device);
  if (!ContainsIgnoringCase(filters, FInfo.ServiceName)) filters.push_back(FInfo.ServiceName);
  const WinError written = FPlatform.SetDeviceFilters(device, FilterProperty(), filters);
  // The device is restarted even when writing the filters failed; the result of that write is what
  // gets returned.
  RestartDevice(device);
  return written;
}

WinError TDriverInstallation::ManualUninstallDriver(const SetupDevice& device) {
  // The service is deleted first; if that fails, the filter list is left unchanged. The driver
  // file stays in the drivers folder.
  if (const WinError service = ControlDriverService(false, FInfo.ServiceName, DriverFileTarget());
      service != ERROR_SUCCESS) {
    return service;
  }
  // Only this driver's name leaves the list; other drivers' filters stay.
  std::vector<std::string> filters = FilterList(device);
  // Every case-insensitive match is removed, so duplicate entries of the name all go.
  std::erase_if(filters, [&](const std::string& name) { return SameIgnoringCase(name, FInfo.ServiceName); });
  const WinError written = FPlatform.SetDeviceFilters(device, FilterProperty(), filters);
  RestartDevice(device);
  return written;
}

// --- the kernel service ----------------------------------------------------------------------

WinError TDriverInstallation::ControlDriverService(bool install, const std::string& serviceName,
                                                   const std::filesystem::path& driverFile) {
  WinError opened = ERROR_SUCCESS;
  // The manager lives only for this call. A null manager with no error code still reports
  // ERROR_GEN_FAILURE.
  std::unique_ptr<ServiceManager> manager = FPlatform.OpenServiceManager(SC_MANAGER_ALL_ACCESS, opened);
  if (!manager) return opened != ERROR_SUCCESS ? opened : ERROR_GEN_FAILURE;
  return install ? InstallDriverService(serviceName, driverFile, *manager)
                 : RemoveDriverService(serviceName, driverFile, *manager);
}

WinError TDriverInstallation::InstallDriverService(const std::string& serviceName,
                                                   const std::filesystem::path& driverFile, ServiceManager& manager) {
  ServiceConfig config;
  config.ServiceType = SERVICE_KERNEL_DRIVER;
  config.StartType = SERVICE_DEMAND_START;
  config.ErrorControl = SERVICE_ERROR_NORMAL;
  config.BinaryPathName = driverFile.string();

  WinError error = ERROR_SUCCESS;
  // An existing service is reconfigured as a demand-start kernel driver at driverFile, with a
  // display name ending in _DisplayChange, and the ChangeConfig result is returned.
  if (auto service = manager.OpenService(serviceName, SERVICE_ALL_ACCESS, error)) {
    config.DisplayName = serviceName + "_DisplayChange";
    return service->ChangeConfig(config);
  }
  config.DisplayName = serviceName + "_Display";
  auto created = manager.CreateService(serviceName, SERVICE_ALL_ACCESS, config, error);
  // ERROR_SERVICE_EXISTS counts as success, for example when the service appears between the
  // failed open and the create. Its configuration is then left as it was.
  if (created || error == ERROR_SERVICE_EXISTS) return ERROR_SUCCESS;
  return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

WinError TDriverInstallation::RemoveDriverService(const std::string& serviceName,
                                                  const std::filesystem::path& /*driverFile*/,
                                                  ServiceManager& manager) {
  WinError error = ERROR_SUCCESS;
  auto service = manager.OpenService(serviceName, SERVICE_ALL_ACCESS, error);
  // A service that cannot be opened fails with the open's error code, or with ERROR_GEN_FAILURE
  // when there is none.
  if (!service) return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
  return service->Delete();
}

WinError TDriverInstallation::ChangeDeviceState(const SetupDevice& device, bool enable) {
  // true maps to DICS_ENABLE and false to DICS_DISABLE.
  return FPlatform.ChangeDeviceState(device, enable ? DICS_ENABLE : DICS_DISABLE);
}

}  // namespace quorv
