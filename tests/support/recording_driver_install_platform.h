#pragma once
// A DriverInstallPlatform that records every call, with its arguments, as one line of text in
// call order, and answers from a scripted state: the present devices, the services that
// exist, and a result to give per step. The program and Windows folders are real folders the
// test chooses, so the file copy of the by-hand install runs for real.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/driver_install_platform.h"

namespace quorv::test {

class RecordingDriverInstallPlatform : public platform::DriverInstallPlatform {
 public:
  // Calls, e.g. "OpenService usbkvtd00001 0xf01ff", "SetDeviceFilters dev1 18 [a,usbkvtd00001]".
  std::vector<std::string> Calls;

  std::vector<platform::SetupDevice> Devices;
  std::set<std::string> DevicesWithProblem;  // by instance id
  std::set<std::string> Services;            // names of existing services
  bool Wow64 = false;
  platform::TOSVersionRecord Version;  // defaults to 32-bit Windows 7
  std::filesystem::path Program;
  std::filesystem::path Windows;
  std::uint32_t ToolExitCode = 0;
  // A non-zero entry makes that step fail with the code: "PresentDevices", "OpenServiceManager",
  // "OpenService", "CreateService", "ChangeConfig", "Delete", "SetDeviceFilters", "RunProgram".
  std::map<std::string, platform::WinError> Failures;
  // What each created or reconfigured service was given, by name.
  std::map<std::string, platform::ServiceConfig> Configs;

  RecordingDriverInstallPlatform();

  platform::WinError PresentDevices(const std::string& classGuid, std::vector<platform::SetupDevice>& devices) override;
  bool GetDevNodeStatus(const platform::SetupDevice& device, std::uint32_t& status) override;
  platform::WinError SetDeviceFilters(const platform::SetupDevice& device, std::uint32_t property,
                                      const std::vector<std::string>& filters) override;
  platform::WinError ChangeDeviceState(const platform::SetupDevice& device, std::uint32_t stateChange) override;
  bool ProcessIsWow64() override;
  platform::TOSVersionRecord OSVersionRecord() override { return Version; }
  std::filesystem::path ProgramFolder() override { return Program; }
  std::filesystem::path WindowsFolder() override { return Windows; }
  std::unique_ptr<platform::ServiceManager> OpenServiceManager(std::uint32_t access, platform::WinError& error) override;
  platform::WinError RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                const std::filesystem::path& workingFolder, std::uint32_t& exitCode) override;
  void Sleep(std::chrono::milliseconds duration) override;

  // "Step" when the script makes it fail, else 0.
  platform::WinError FailureOf(const std::string& step) const;
  static std::string Hex(std::uint32_t value);
  static std::string Join(const std::vector<std::string>& items);
};

}  // namespace quorv::test
