#pragma once
// The wire between the virtual HID backend of every program and the `virtual-mouse`
// process that stands in for the hardware.
//
// Publication: each collection the virtual mouse presents is a pair of entries in
// RuntimeFolder()/vhid/: "<name>.sock", a Unix SOCK_SEQPACKET socket that serves the
// collection, and "<name>.hid", a small text description (hardware ids, usage, report
// lengths, the serving process id). The description is renamed into place after the
// socket listens and removed before the socket closes, so a description that can be seen
// always names a socket that answers; the backend's change monitor watches the folder.
//
// Frames (one datagram each; SEQPACKET keeps the boundaries and several programs each get
// their own connection):
//   client -> device   [op][payload]
//   device -> client   [op][u32 result, little endian][payload]  for requests
//                      [kInputReport][report bytes]              pushed input reports
// kOpen is the first frame of every connection: it registers the connection for input
// reports (each opened handle buffers input, as on Windows) and its reply tells the
// client that the device has taken it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid_backend.h"

namespace quorv::platform::vhid {

enum Op : std::uint8_t {
  kOpen = 1,
  kSetFeature = 2,   // payload: the whole report, id first
  kGetFeature = 3,   // payload: the requested report (id first, its length is the transfer length)
  kWriteOutput = 4,  // payload: the whole report
  kInputReport = 0x10,
};

// The largest frame either side sends: op, result and a 64 KiB report.
constexpr std::size_t kMaxFrame = 1 + 4 + 65536;

// Path prefix that names this backend's interfaces.
constexpr std::string_view kPathPrefix = "vhid:";

// What the ".hid" file says about one collection.
struct Description {
  HidCaps Caps;
  std::vector<std::string> HardwareIds;
  long Pid = 0;
  // Button usages 1..ButtonCount are bits of the input report from byte ButtonByte on
  // (report id included in the count); 0 buttons when the collection has none.
  std::uint16_t ButtonByte = 0;
  std::uint16_t ButtonCount = 0;
};

std::string FormatDescription(const Description& description);
std::optional<Description> ParseDescription(std::string_view text);

// RuntimeFolder()/vhid, created when missing; the user's own with mode 0700, else nullopt
// (also when the runtime folder is refused).
std::optional<std::filesystem::path> PublishFolder();
constexpr std::string_view kDescriptionSuffix = ".hid";
constexpr std::string_view kSocketSuffix = ".sock";

// Little-endian helpers shared by both sides.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value);
std::uint32_t GetU32(std::span<const std::uint8_t> in);

// Blocking send/receive of one frame on a SEQPACKET socket, retrying on EINTR.
// Receive returns the frame size, 0 when the peer closed, -1 on error (errno kept).
bool SendFrame(int fd, std::span<const std::uint8_t> frame);
long ReceiveFrame(int fd, std::vector<std::uint8_t>& frame);

// Connects a SEQPACKET socket to `path`, which must be a socket of this user's own served
// by a process of this user (see own_user.h); -1 on failure (errno kept, EACCES for
// another user's).
int ConnectSeqPacket(const std::filesystem::path& path);
// Creates a listening SEQPACKET socket at `path` (a stale file there is replaced), mode
// 0600, close-on-exec. Its owner accepts with AcceptOwnUser (own_user.h).
int ListenSeqPacket(const std::filesystem::path& path);

}  // namespace quorv::platform::vhid
