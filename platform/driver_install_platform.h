#pragma once
// What the filter-driver installation asks of the system, in one interface so that the whole
// road can be run against a recording fake: the present devices of a setup class with their
// hardware ids and filter lists, the device's problem state, writing a filter list, the
// enable/disable property change, the process and system architecture, the version record,
// the program and Windows folders, the service control manager, the installer tool, and the
// pause between disabling and enabling a device.
//
// The stand-in (StandInDriverInstallPlatform) has no kernel driver to install: devices are
// the HID collections of the HID layer, their filter lists are kept in the per-user registry
// store (HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Enum\<device>), services in the
// stand-in service control manager, the Windows folder is a per-user folder, and a device
// cannot be restarted (the property change answers 50, "not supported").
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/os_version.h"
#include "platform/service_control.h"
#include "platform/win_error.h"

namespace quorv::platform {

constexpr std::uint32_t SPDRP_HARDWAREID = 1;
constexpr std::uint32_t SPDRP_UPPERFILTERS = 17;
constexpr std::uint32_t SPDRP_LOWERFILTERS = 18;
constexpr std::uint32_t DN_DRIVER_LOADED = 0x2;
constexpr std::uint32_t DN_STARTED = 0x8;
constexpr std::uint32_t DN_HAS_PROBLEM = 0x400;
constexpr std::uint32_t DICS_ENABLE = 1;
constexpr std::uint32_t DICS_DISABLE = 2;
constexpr std::uint32_t DICS_FLAG_GLOBAL = 1;
constexpr std::uint16_t PROCESSOR_ARCHITECTURE_IA64 = 6;

// One present device of a setup class, with the three lists read from its properties.
struct SetupDevice {
  std::string InstanceId;
  std::vector<std::string> HardwareIds;
  std::vector<std::string> UpperFilters;
  std::vector<std::string> LowerFilters;
};

class DriverInstallPlatform {
 public:
  virtual ~DriverInstallPlatform() = default;

  // The present devices of `classGuid`; an error when the list cannot be built.
  virtual WinError PresentDevices(const std::string& classGuid, std::vector<SetupDevice>& devices) = 0;
  // The device node's status bits; false when they cannot be read.
  virtual bool GetDevNodeStatus(const SetupDevice& device, std::uint32_t& status) = 0;
  // Writes a multi-string filter property (SPDRP_UPPERFILTERS or SPDRP_LOWERFILTERS);
  // an empty list clears it.
  virtual WinError SetDeviceFilters(const SetupDevice& device, std::uint32_t property,
                                    const std::vector<std::string>& filters) = 0;
  // The property change DICS_ENABLE or DICS_DISABLE of global scope.
  virtual WinError ChangeDeviceState(const SetupDevice& device, std::uint32_t stateChange) = 0;

  // Whether this process runs under WOW64 (a 32-bit process on a 64-bit system).
  virtual bool ProcessIsWow64() = 0;
  // The version record the Windows version classifier reads; its NativeArchitecture is the
  // system's processor architecture.
  virtual TOSVersionRecord OSVersionRecord() = 0;
  virtual std::filesystem::path ProgramFolder() = 0;
  virtual std::filesystem::path WindowsFolder() = 0;

  virtual std::unique_ptr<ServiceManager> OpenServiceManager(std::uint32_t access, WinError& error) = 0;
  // Runs a program with its arguments in a working folder and waits for its end.
  virtual WinError RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              const std::filesystem::path& workingFolder, std::uint32_t& exitCode) = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

std::shared_ptr<DriverInstallPlatform> StandInDriverInstallPlatform();

// The store key that holds one device's filter lists, below HKEY_LOCAL_MACHINE.
std::string DeviceEnumKeyPath(const std::string& instanceId);

// Multi-strings as Windows stores them: UTF-16LE strings, each ended by NUL, and one more NUL.
std::vector<std::uint8_t> EncodeMultiString(const std::vector<std::string>& strings);
// Up to the first empty string; a missing last terminator is tolerated.
std::vector<std::string> DecodeMultiString(const std::vector<std::uint8_t>& bytes);

}  // namespace quorv::platform
