#include "platform/driver_channel.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/virtual_hid_protocol.h"

namespace quorv::platform {
namespace {

// A driver that does not answer within this time is treated as failed.
constexpr int kReplyTimeoutSeconds = 5;

int OpenDevice(std::string_view deviceName) {
  const auto path = DriverChannelPath(deviceName);
  if (!path) return -1;
  const int fd = vhid::ConnectSeqPacket(*path);
  if (fd < 0) return -1;
  const timeval timeout{kReplyTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return fd;
}

}  // namespace

std::optional<std::filesystem::path> DriverChannelPath(std::string_view deviceName) {
  if (deviceName.empty() || deviceName == "." || deviceName == ".." ||
      deviceName.find_first_of("/\\") != std::string_view::npos || deviceName.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const auto runtime = RuntimeFolder();
  if (!runtime) return std::nullopt;
  return *runtime / (std::string(deviceName) + ".driver");
}

WinError DriverIoControl(std::string_view deviceName, std::uint32_t ioControlCode, std::span<const std::uint8_t> input,
                         std::uint32_t outputLength, std::vector<std::uint8_t>& output) {
  output.clear();
  const int fd = OpenDevice(deviceName);
  if (fd < 0) return ERROR_NOT_READY;
  std::vector<std::uint8_t> frame;
  vhid::PutU32(frame, ioControlCode);
  vhid::PutU32(frame, outputLength);
  frame.insert(frame.end(), input.begin(), input.end());
  WinError result = ERROR_SUCCESS;
  std::vector<std::uint8_t> reply;
  if (!vhid::SendFrame(fd, frame)) {
    result = WinErrorFromErrno(errno);
  } else {
    const long got = vhid::ReceiveFrame(fd, reply);
    if (got == 0) result = ERROR_GEN_FAILURE;
    else if (got < 0) result = errno == EAGAIN || errno == EWOULDBLOCK ? ERROR_TIMEOUT : WinErrorFromErrno(errno);
    else if (got < 4) result = ERROR_GEN_FAILURE;
    else {
      result = vhid::GetU32(reply);
      const std::size_t returned = std::min<std::size_t>(reply.size() - 4, outputLength);
      output.assign(reply.begin() + 4, reply.begin() + 4 + static_cast<std::ptrdiff_t>(returned));
    }
  }
  ::close(fd);
  return result;
}

bool DriverDeviceOpens(std::string_view deviceName) {
  const int fd = OpenDevice(deviceName);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace quorv::platform
