/*
 * Sends one request over a driver's socket and reads its reply, turning each failure into a
 * Windows error code. OpenDevice maps the device name to a socket path and connects with a
 * five-second send and receive timeout. Request frames the code, the output length and the input,
 * sends them, may wait on a stop descriptor, then receives and splits off the four-byte result.
 * Every call opens and closes its own connection, so nothing is kept between calls.
 */
#include "platform/driver_channel.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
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
  // Both timeouts bound the blocking calls; a receive that runs out of time fails with EAGAIN or
  // EWOULDBLOCK, which Request reports as ERROR_TIMEOUT.
  const timeval timeout{kReplyTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  return fd;
}

// stopFd: -1 waits for the reply at most kReplyTimeoutSeconds; kNoStop waits without a
// limit and no stop; any other descriptor waits without a limit until it becomes readable.
constexpr int kNoStop = -2;

// Waits until `fd` has the reply (true) or `stopFd` is readable (false, errno ECANCELED).
bool WaitForReply(int fd, int stopFd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  // With kNoStop (-2) only the reply socket is polled, and the infinite poll timeout means no
  // limit at all.
  const nfds_t count = stopFd >= 0 ? 2 : 1;
  for (;;) {
    const int ready = ::poll(fds, count, -1);
    // A signal only interrupts the wait; it is retried rather than reported.
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    // A reply that is already there wins over a stop that came at the same time.
    if (fds[0].revents != 0) return true;
    if (count == 2 && fds[1].revents != 0) {
      errno = ECANCELED;
      return false;
    }
  }
}

WinError Request(std::string_view deviceName, std::uint32_t ioControlCode, std::span<const std::uint8_t> input,
                 std::uint32_t outputLength, std::vector<std::uint8_t>& output, int stopFd) {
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
  } else if (stopFd != -1 && !WaitForReply(fd, stopFd)) {
    result = errno == ECANCELED ? ERROR_OPERATION_ABORTED : WinErrorFromErrno(errno);
  } else {
    const long got = vhid::ReceiveFrame(fd, reply);
    // An empty result or one shorter than the four-byte result word is a broken reply and gives
    // ERROR_GEN_FAILURE.
    if (got == 0) result = ERROR_GEN_FAILURE;
    else if (got < 0) result = errno == EAGAIN || errno == EWOULDBLOCK ? ERROR_TIMEOUT : WinErrorFromErrno(errno);
    else if (got < 4) result = ERROR_GEN_FAILURE;
    else {
      result = vhid::GetU32(reply);
      // Extra bytes are dropped: a 14-byte reply with outputLength 8 gives the result from bytes
      // 0-3 and output bytes 4-11.
      const std::size_t returned = std::min<std::size_t>(reply.size() - 4, outputLength);
      output.assign(reply.begin() + 4, reply.begin() + 4 + static_cast<std::ptrdiff_t>(returned));
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

std::optional<std::filesystem::path> DriverChannelPath(std::string_view deviceName) {
  // Rejecting ".", "..", separators and NUL keeps the socket inside the runtime folder: "Mouse"
  // gives <runtime>/Mouse.driver.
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
  return Request(deviceName, ioControlCode, input, outputLength, output, -1);
}

WinError DriverIoControlUntilStopped(std::string_view deviceName, std::uint32_t ioControlCode,
                                     std::span<const std::uint8_t> input, std::uint32_t outputLength,
                                     std::vector<std::uint8_t>& output, int stopFd) {
  // Any negative stopFd becomes kNoStop, so this call never takes the timed path of -1.
  return Request(deviceName, ioControlCode, input, outputLength, output, stopFd < 0 ? kNoStop : stopFd);
}

bool DriverDeviceOpens(std::string_view deviceName) {
  const int fd = OpenDevice(deviceName);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace quorv::platform
