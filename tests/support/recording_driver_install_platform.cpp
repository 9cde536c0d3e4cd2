/*
 * Fakes the driver-install platform. Each override first appends one line to Calls, then asks
 * FailureOf for that step's scripted result. The service manager and service handles keep a
 * reference to the owning platform and log their own release, so Calls also shows when the code
 * under test closes handles. CreateService adds the name to Services and its config to Configs,
 * OpenService fails for names not in Services, and Delete removes the name; the platform must
 * outlive every handle it hands out.
 */
#include "tests/support/recording_driver_install_platform.h"

#include <sstream>

namespace quorv::test {

using namespace platform;

namespace {

// Destroying a handle records "CloseService NAME", which lets tests check that every opened
// service gets closed.
class RecordingService : public ServiceHandle {
 public:
  RecordingService(RecordingDriverInstallPlatform& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  ~RecordingService() override { owner_.Calls.push_back("CloseService " + name_); }

  // The call is recorded before the failure check, so a failing step still shows in Calls; Configs
  // changes only on success.
  WinError ChangeConfig(const ServiceConfig& config) override {
    owner_.Calls.push_back("ChangeConfig " + name_ + " type=" + std::to_string(config.ServiceType) +
                           " start=" + std::to_string(config.StartType) + " error=" +
                           std::to_string(config.ErrorControl) + " image=" + config.BinaryPathName +
                           " display=" + config.DisplayName);
    if (WinError e = owner_.FailureOf("ChangeConfig")) return e;
    owner_.Configs[name_] = config;
    return ERROR_SUCCESS;
  }
  WinError Start() override {
    owner_.Calls.push_back("Start " + name_);
    // Start, Stop and QueryStatus also look up Failures under their own names, even though the
    // header's list leaves them out.
    return owner_.FailureOf("Start");
  }
  WinError Stop() override {
    owner_.Calls.push_back("Stop " + name_);
    return owner_.FailureOf("Stop");
  }
  WinError QueryStatus(ServiceStatus& status) override {
    owner_.Calls.push_back("QueryStatus " + name_);
    // The status always reads as a stopped kernel driver, even after Start, and it is filled in
    // even when the step is scripted to fail.
    status = {SERVICE_KERNEL_DRIVER, SERVICE_STOPPED};
    return owner_.FailureOf("QueryStatus");
  }
  WinError Delete() override {
    owner_.Calls.push_back("Delete " + name_);
    if (WinError e = owner_.FailureOf("Delete")) return e;
    // Once the name is gone, a later OpenService of it fails with ERROR_SERVICE_DOES_NOT_EXIST;
    // Configs keeps the old entry.
    owner_.Services.erase(name_);
    return ERROR_SUCCESS;
  }

 private:
  RecordingDriverInstallPlatform& owner_;
  std::string name_;
};

class RecordingManager : public ServiceManager {
 public:
  explicit RecordingManager(RecordingDriverInstallPlatform& owner) : owner_(owner) {}
  ~RecordingManager() override { owner_.Calls.push_back("CloseServiceManager"); }

  std::unique_ptr<ServiceHandle> OpenService(const std::string& name, std::uint32_t access,
                                             WinError& error) override {
    owner_.Calls.push_back("OpenService " + name + " " + RecordingDriverInstallPlatform::Hex(access));
    error = owner_.FailureOf("OpenService");
    // A scripted failure takes priority over the missing-name error.
    if (!error && !owner_.Services.count(name)) error = ERROR_SERVICE_DOES_NOT_EXIST;
    if (error) return nullptr;
    return std::make_unique<RecordingService>(owner_, name);
  }

  std::unique_ptr<ServiceHandle> CreateService(const std::string& name, std::uint32_t access,
                                               const ServiceConfig& config, WinError& error) override {
    owner_.Calls.push_back("CreateService " + name + " " + RecordingDriverInstallPlatform::Hex(access) +
                           " type=" + std::to_string(config.ServiceType) + " start=" +
                           std::to_string(config.StartType) + " error=" + std::to_string(config.ErrorControl) +
                           " image=" + config.BinaryPathName + " display=" + config.DisplayName);
    // An existing name is accepted: the set keeps a single entry and the new config replaces the
    // old one.
    error = owner_.FailureOf("CreateService");
    if (error) return nullptr;
    owner_.Services.insert(name);
    owner_.Configs[name] = config;
    return std::make_unique<RecordingService>(owner_, name);
  }

 private:
  RecordingDriverInstallPlatform& owner_;
};

}  // namespace

RecordingDriverInstallPlatform::RecordingDriverInstallPlatform() {
  Version.PlatformId = VER_PLATFORM_WIN32_NT;
  Version.MajorVersion = 6;
  Version.MinorVersion = 1;
  Version.NativeArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  Version.ProductType = VER_NT_WORKSTATION;
}

WinError RecordingDriverInstallPlatform::FailureOf(const std::string& step) const {
  const auto found = Failures.find(step);
  // A step that is absent gives ERROR_SUCCESS, and an entry with the value 0 acts the same, since
  // callers test the result as a truth value.
  return found == Failures.end() ? ERROR_SUCCESS : found->second;
}

std::string RecordingDriverInstallPlatform::Hex(std::uint32_t value) {
  std::ostringstream text;
  // The digits are lowercase with no padding: 983551 becomes "0xf01ff".
  text << "0x" << std::hex << value;
  return text.str();
}

std::string RecordingDriverInstallPlatform::Join(const std::vector<std::string>& items) {
  std::string text = "[";
  // {"a","usbkvtd00001"} gives "[a,usbkvtd00001]", and an empty list gives "[]".
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + items[i];
  return text + "]";
}

WinError RecordingDriverInstallPlatform::PresentDevices(const std::string& classGuid,
                                                        std::vector<SetupDevice>& devices) {
  Calls.push_back("PresentDevices " + classGuid);
  if (WinError e = FailureOf("PresentDevices")) return e;
  // When the step fails, the caller's vector is left untouched.
  devices = Devices;
  return ERROR_SUCCESS;
}

bool RecordingDriverInstallPlatform::GetDevNodeStatus(const SetupDevice& device, std::uint32_t& status) {
  Calls.push_back("GetDevNodeStatus " + device.InstanceId);
  // Every device reads as loaded and started; the problem flag is added only for ids in
  // DevicesWithProblem, and the call always succeeds.
  status = DN_DRIVER_LOADED | DN_STARTED | (DevicesWithProblem.count(device.InstanceId) ? DN_HAS_PROBLEM : 0);
  return true;
}

WinError RecordingDriverInstallPlatform::SetDeviceFilters(const SetupDevice& device, std::uint32_t property,
                                                          const std::vector<std::string>& filters) {
  Calls.push_back("SetDeviceFilters " + device.InstanceId + " " + std::to_string(property) + " " + Join(filters));
  // The filters are only recorded, not stored, so tests read them from Calls.
  return FailureOf("SetDeviceFilters");
}

WinError RecordingDriverInstallPlatform::ChangeDeviceState(const SetupDevice& device, std::uint32_t stateChange) {
  Calls.push_back("ChangeDeviceState " + device.InstanceId + " " + std::to_string(stateChange));
  // This step never fails, because no Failures entry is consulted.
  return ERROR_SUCCESS;
}

bool RecordingDriverInstallPlatform::ProcessIsWow64() { return Wow64; }

std::unique_ptr<ServiceManager> RecordingDriverInstallPlatform::OpenServiceManager(std::uint32_t access,
                                                                                  WinError& error) {
  Calls.push_back("OpenServiceManager " + Hex(access));
  error = FailureOf("OpenServiceManager");
  if (error) return nullptr;
  // The manager records "CloseServiceManager" when it is destroyed.
  return std::make_unique<RecordingManager>(*this);
}

WinError RecordingDriverInstallPlatform::RunProgram(const std::filesystem::path& program,
                                                    const std::vector<std::string>& arguments,
                                                    const std::filesystem::path& workingFolder,
                                                    std::uint32_t& exitCode) {
  Calls.push_back("RunProgram " + program.string() + " " + Join(arguments) + " in " + workingFolder.string());
  // exitCode is set even when RunProgram is scripted to fail.
  exitCode = ToolExitCode;
  return FailureOf("RunProgram");
}

void RecordingDriverInstallPlatform::Sleep(std::chrono::milliseconds duration) {
  // Nothing actually waits, so retry loops finish at once while their delays still appear in
  // Calls.
  Calls.push_back("Sleep " + std::to_string(duration.count()));
}

}  // namespace quorv::test
