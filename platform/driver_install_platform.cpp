#include "platform/driver_install_platform.h"

#include <algorithm>
#include <thread>

#include "platform/folders.h"
#include "platform/hid_backend.h"
#include "platform/program_runner.h"
#include "platform/registry.h"
#include "platform/utf16.h"

namespace quorv::platform {
namespace {

// The HID device setup class: every HID collection of the HID layer is one of its devices.
constexpr const char* kHidClassGuid = "{745A17A0-74D3-11D0-B6FE-00A0C90F57DA}";

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

const char* FilterValueName(std::uint32_t property) {
  return property == SPDRP_UPPERFILTERS ? "UpperFilters" : "LowerFilters";
}

std::vector<std::string> ReadFilters(const std::string& instanceId, std::uint32_t property) {
  const auto key = RegistryKey::Open(HKEY_LOCAL_MACHINE, DeviceEnumKeyPath(instanceId), false);
  if (!key) return {};
  const auto bytes = key->ReadBinary(FilterValueName(property));
  return bytes ? DecodeMultiString(*bytes) : std::vector<std::string>{};
}

bool IsPresent(const std::string& instanceId) {
  const auto interfaces = EnumerateHidInterfaces();
  return std::any_of(interfaces.begin(), interfaces.end(),
                     [&](const HidInterfaceInfo& info) { return info.Path == instanceId; });
}

class StandInPlatform : public DriverInstallPlatform {
 public:
  WinError PresentDevices(const std::string& classGuid, std::vector<SetupDevice>& devices) override {
    devices.clear();
    if (!SameIgnoringAsciiCase(classGuid, kHidClassGuid)) return ERROR_SUCCESS;
    try {
      for (const HidInterfaceInfo& info : EnumerateHidInterfaces()) {
        devices.push_back({info.Path, info.HardwareIds, ReadFilters(info.Path, SPDRP_UPPERFILTERS),
                           ReadFilters(info.Path, SPDRP_LOWERFILTERS)});
      }
    } catch (const std::exception&) {
      devices.clear();
      return ERROR_GEN_FAILURE;
    }
    return ERROR_SUCCESS;
  }

  bool GetDevNodeStatus(const SetupDevice& device, std::uint32_t& status) override {
    if (!IsPresent(device.InstanceId)) return false;
    // A collection the HID layer lists is working; the stand-in knows no problem state.
    status = DN_DRIVER_LOADED | DN_STARTED;
    return true;
  }

  WinError SetDeviceFilters(const SetupDevice& device, std::uint32_t property,
                            const std::vector<std::string>& filters) override {
    if (property != SPDRP_UPPERFILTERS && property != SPDRP_LOWERFILTERS) return ERROR_INVALID_PARAMETER;
    auto key = RegistryKey::Open(HKEY_LOCAL_MACHINE, DeviceEnumKeyPath(device.InstanceId), true);
    if (!key) return ERROR_ACCESS_DENIED;
    if (filters.empty()) {
      key->DeleteValue(FilterValueName(property));
      return ERROR_SUCCESS;
    }
    return key->WriteBinary(FilterValueName(property), EncodeMultiString(filters)) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
  }

  WinError ChangeDeviceState(const SetupDevice&, std::uint32_t) override {
    // No device of this platform loads a filter from these lists, so there is nothing that
    // a restart would change; say so rather than claim a restart that did not happen.
    return ERROR_NOT_SUPPORTED;
  }

  bool ProcessIsWow64() override {
    // A 64-bit build never runs under WOW64; a 32-bit build on a 64-bit system would.
    return sizeof(void*) == 4 && CurrentOSVersionRecord().NativeArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
  }

  TOSVersionRecord OSVersionRecord() override { return CurrentOSVersionRecord(); }
  std::filesystem::path ProgramFolder() override { return platform::ProgramFolder(); }
  // A per-user folder stands in for the Windows folder, so the driver file is copied where
  // the user may write and never into the system.
  std::filesystem::path WindowsFolder() override { return ConfigHome() / "quorv" / "windows"; }

  std::unique_ptr<ServiceManager> OpenServiceManager(std::uint32_t access, WinError& error) override {
    return OpenStandInServiceManager(access, error);
  }

  WinError RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder, std::uint32_t& exitCode) override {
    return RunProgramAndWait(program, arguments, workingFolder, exitCode);
  }

  void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

std::shared_ptr<DriverInstallPlatform> StandInDriverInstallPlatform() { return std::make_shared<StandInPlatform>(); }

std::string DeviceEnumKeyPath(const std::string& instanceId) {
  // An instance id is one key: its "\" would otherwise open sub-keys.
  std::string name = instanceId;
  std::replace(name.begin(), name.end(), '\\', '#');
  return "SYSTEM\\CurrentControlSet\\Enum\\" + name;
}

std::vector<std::uint8_t> EncodeMultiString(const std::vector<std::string>& strings) {
  std::vector<std::uint8_t> bytes;
  auto put = [&](char16_t c) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  };
  for (const std::string& text : strings) {
    if (text.empty()) continue;  // an empty string would end the list early
    for (char16_t c : Utf8ToUtf16(text)) put(c);
    put(0);
  }
  put(0);
  return bytes;
}

std::vector<std::string> DecodeMultiString(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> strings;
  std::u16string current;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c != 0) {
      current.push_back(c);
      continue;
    }
    if (current.empty()) return strings;
    strings.push_back(Utf16ToUtf8(current));
    current.clear();
  }
  if (!current.empty()) strings.push_back(Utf16ToUtf8(current));
  return strings;
}

}  // namespace quorv::platform
