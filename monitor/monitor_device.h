#pragma once
// What the monitor window needs of the device command layer and of the filter-driver
// component, as replaceable functions: the program binds them to the core's, tests to
// recorders. Each keeps the result conventions of the command it stands for (0 success,
// else a Windows error code).
#include <cstdint>
#include <functional>

#include "core/ui_hid_data.h"
#include "core/ui_std_command.h"
#include "monitor/cpi_table.h"

namespace quorv {

struct TMonitorDevice {
  // SendSessionCommand: 0 opens a series of device accesses, 1 closes it.
  std::function<platform::WinError(TuiHIDData& hid, std::uint8_t phase)> SendSessionCommand;
  // ReadCurrentCPIIndex: the mouse's current CPI level of a profile slot; `level` is left
  // unchanged when the read fails.
  std::function<platform::WinError(TuiHIDData& hid, std::int32_t profile, std::int32_t& level)> ReadCurrentCPIIndex;
  // DeviceRW of the filter-driver component.
  TDriverRequest DriverRequest;
};

// The core's command layer, and the window's filter-driver component.
TMonitorDevice CoreMonitorDevice(TuiSTDCommand& driver);

// The mouse's vendor collection as the data module set it (usage page 0xFFA0, usage 1).
USAGE_AND_PAGE MouseVendorCollection();

}  // namespace quorv
