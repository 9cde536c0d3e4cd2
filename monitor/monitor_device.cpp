#include "monitor/monitor_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/device_commands.h"
#include "core/usage_and_page.h"
#include "platform/driver_channel.h"
#include "platform/folders.h"
#include "platform/ini_file.h"

namespace quorv {
namespace {

// The filter driver's device name from the "DEVICE" section of "config.ini".
std::string DriverDeviceName() {
  const auto ini = platform::IniFile::Load(platform::ProgramFolder() / "config.ini");
  const std::string name = ini.ReadString("DEVICE", "DeviceName", "usbkvtd00001");
  return name.empty() ? "usbkvtd00001" : name;
}

// One request through the driver channel; the driver's answer is copied back over the
// request, at most `count` bytes of it.
platform::WinError DeviceRW(const std::string& deviceName, std::uint8_t* buffer, std::int32_t count,
                            std::uint32_t ioControlCode) {
  if (count < 0) return platform::ERROR_INVALID_PARAMETER;
  std::vector<std::uint8_t> output;
  const auto length = static_cast<std::uint32_t>(count);
  const platform::WinError result =
      platform::DriverIoControl(deviceName, ioControlCode, {buffer, length}, length, output);
  if (result == platform::ERROR_SUCCESS) std::memcpy(buffer, output.data(), std::min<std::size_t>(output.size(), length));
  return result;
}

}  // namespace

TMonitorDevice CoreMonitorDevice() {
  TMonitorDevice device;
  device.SendSessionCommand = [](TuiHIDData& hid, std::uint8_t phase) { return SendSessionCommand(hid, phase); };
  device.ReadCurrentCPIIndex = [](TuiHIDData& hid, std::int32_t profile, std::int32_t& level) {
    return ReadCurrentCPIIndex(hid, profile, level);
  };
  device.DriverRequest = [name = DriverDeviceName()](std::uint8_t* buffer, std::int32_t count, std::uint32_t code) {
    return DeviceRW(name, buffer, count, code);
  };
  return device;
}

USAGE_AND_PAGE MouseVendorCollection() {
  // Before a data module exists the address is 0; the mouse's vendor collection is meant.
  return DefaultUsageAndPage.UsagePage != 0 ? DefaultUsageAndPage : kVendorCollection;
}

}  // namespace quorv
