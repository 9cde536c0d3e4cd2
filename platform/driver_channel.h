#pragma once
// The channel to the mouse filter driver, standing in for opening "\\.\<DeviceName>" and
// DeviceIoControl. The device name maps to a Unix SOCK_SEQPACKET socket
// RuntimeFolder()/<DeviceName>.driver, hosted by whatever stands in for the driver (the
// virtual mouse). One connection carries one request, as the Windows code opens the
// device, sends one request and closes it again:
//   request  [u32 I/O control code][u32 output buffer length][input bytes]
//   reply    [u32 Windows result][output bytes, at most the output buffer length]
// All numbers little endian. Only a socket of the user's own, served by a process of the
// user, is the driver (see own_user.h); anything else is a device that does not open.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/win_error.h"

namespace quorv::platform {

// The socket a device name maps to; nullopt for a name that cannot be a device (empty, or
// holding a path separator) or when the runtime folder is refused.
std::optional<std::filesystem::path> DriverChannelPath(std::string_view deviceName);

// Opens the device, sends one request and closes it. `output` receives what the driver
// wrote back (at most `outputLength` bytes). ERROR_NOT_READY (21) when the device cannot
// be opened; otherwise the driver's result, or the error of the channel itself.
WinError DriverIoControl(std::string_view deviceName, std::uint32_t ioControlCode, std::span<const std::uint8_t> input,
                         std::uint32_t outputLength, std::vector<std::uint8_t>& output);

// The same request for a reply that may take any time, as an overlapped request does: it
// waits without a time limit until the reply comes or `stopFd` becomes readable. A stop
// cancels the request (the connection is closed unanswered) and gives
// ERROR_OPERATION_ABORTED (995).
WinError DriverIoControlUntilStopped(std::string_view deviceName, std::uint32_t ioControlCode,
                                     std::span<const std::uint8_t> input, std::uint32_t outputLength,
                                     std::vector<std::uint8_t>& output, int stopFd);

// Whether the device can be opened now.
bool DriverDeviceOpens(std::string_view deviceName);

}  // namespace quorv::platform
