#include "monitor/monitor_device.h"

#include "core/device_commands.h"
#include "core/usage_and_page.h"

namespace quorv {

TMonitorDevice CoreMonitorDevice(TuiSTDCommand& driver) {
  TMonitorDevice device;
  device.SendSessionCommand = [](TuiHIDData& hid, std::uint8_t phase) { return SendSessionCommand(hid, phase); };
  device.ReadCurrentCPIIndex = [](TuiHIDData& hid, std::int32_t profile, std::int32_t& level) {
    return ReadCurrentCPIIndex(hid, profile, level);
  };
  device.DriverRequest = [&driver](std::uint8_t* buffer, std::int32_t count, std::uint32_t code) {
    return driver.DeviceRW(buffer, count, code);
  };
  return device;
}

USAGE_AND_PAGE MouseVendorCollection() {
  // Before a data module exists the address is 0; the mouse's vendor collection is meant.
  return DefaultUsageAndPage.UsagePage != 0 ? DefaultUsageAndPage : kVendorCollection;
}

}  // namespace quorv
