#include "monitor/monitor_device.h"

#include <cstring>
#include <vector>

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

// ---- the two device commands the monitor sends, in the mouse's feature-report wire format

constexpr std::uint8_t kSessionCommand = 11;
constexpr std::uint8_t kReadMemoryCommand = 8;
constexpr std::uint16_t kCpiBlockBase = 64;
constexpr std::uint16_t kCpiBlockStride = 208;
constexpr std::uint16_t kCpiBlockBytes = 44;

THIDDataParam CommandParam(const TuiHIDData& hid, std::uint8_t reportId, std::uint32_t size) {
  THIDDataParam param;
  const USAGE_AND_PAGE own = hid.GetUsageAndPage();
  param.UsageAndPage = own.UsagePage != 0 ? own : MouseVendorCollection();
  param.DeviceID = hid.DeviceID();
  param.Data.ReportID = reportId;
  param.Data.DATASIZE = size;
  return param;
}

platform::WinError SessionCommand(TuiHIDData& hid, std::uint8_t phase) {
  THIDDataParam param = CommandParam(hid, 2, 16);
  const std::uint8_t header[7] = {kSessionCommand, phase, 0, 0, 0, 0, 0};
  std::memcpy(param.Data.DATAReally, header, sizeof header);
  return hid.HidFindAndSetFeatureReport(param);
}

platform::WinError CurrentCpiIndex(TuiHIDData& hid, std::int32_t profile, std::int32_t& level) {
  const std::int32_t address = kCpiBlockBase + kCpiBlockStride * profile;
  if (profile < 0 || address > 0xFFFF) return platform::ERROR_INVALID_PARAMETER;
  const std::uint8_t header[7] = {kReadMemoryCommand, static_cast<std::uint8_t>(address & 0xFF),
                                  static_cast<std::uint8_t>(address >> 8), kCpiBlockBytes, 0, 0xFA, 0xFA};
  THIDDataParam request = CommandParam(hid, 2, 16);
  std::memcpy(request.Data.DATAReally, header, sizeof header);
  if (const auto error = hid.HidFindAndSetFeatureReport(request)) return error;
  // 44 + 8 bytes of content travel in report 3 (64 bytes); the data starts at byte 8.
  THIDDataParam reply = CommandParam(hid, 3, 64);
  std::memcpy(reply.Data.DATAReally, header, sizeof header);
  if (const auto error = hid.HidFindAndGetFeatureReport(reply)) return error;
  const std::uint8_t* block = reply.Data.Buffer() + 8;
  level = block[2] | block[3] << 8;  // the block's second 16-bit word
  return platform::ERROR_SUCCESS;
}

}  // namespace

TMonitorDevice CoreMonitorDevice() {
  TMonitorDevice device;
  device.SendSessionCommand = SessionCommand;
  device.ReadCurrentCPIIndex = CurrentCpiIndex;
  device.DriverRequest = [name = DriverDeviceName()](std::uint8_t* buffer, std::int32_t count, std::uint32_t code) {
    return DeviceRW(name, buffer, count, code);
  };
  return device;
}

USAGE_AND_PAGE MouseVendorCollection() { return USAGE_AND_PAGE::FromUint32(DefaultUsageAndPageValue()); }

}  // namespace quorv
