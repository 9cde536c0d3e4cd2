/*
 * Implements the shared half of the virtual HID wire. It turns a collection's Description into the
 * key=value text of its ".hid" file and back, and finds and secures the publishing folder. It
 * packs little-endian words for replies and moves one datagram per frame over SEQPACKET sockets.
 * FormatDescription writes usage page and usage in hex and every other number in decimal, which is
 * what ParseDescription expects, so the two round-trip. A send either delivers the whole frame or
 * fails, and a receive refuses any datagram longer than kMaxFrame instead of returning part of it.
 */
#include "platform/virtual_hid_protocol.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/own_user.h"

namespace quorv::platform::vhid {
namespace {

// How long a connect may wait for a peer whose backlog is full.
constexpr int kConnectTimeoutSeconds = 5;

// Four upper-case hex digits of the low 16 bits: 0x1 gives "0001" and 0x1000C gives "000C".
// ParseDescription reads them back in base 16.
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

// The copy gives strtoul a zero-terminated string, since a string_view may not end in one. A
// leading sign, trailing characters, overflow (errno) and values above max are refused. For
// example, "10" in base 16 with max 0xFFFF yields 16, while "+5" and "5x" fail.
bool ParseNumber(std::string_view text, int base, unsigned long max, unsigned long& out) {
  if (text.empty()) return false;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(copy.c_str(), &end, base);
  if (errno != 0 || *end != '\0' || value > max || copy[0] == '-' || copy[0] == '+') return false;
  out = value;
  return true;
}

// A path that does not fit sun_path together with its terminating zero is refused with
// ENAMETOOLONG, rather than bound or connected under a cut-off name.
bool FillAddress(const std::filesystem::path& path, sockaddr_un& address) {
  const std::string native = path.string();
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (native.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
  return true;
}

}  // namespace

std::string FormatDescription(const Description& d) {
  std::ostringstream out;
  out << "pid=" << d.Pid << "\n"
      << "usage_page=" << Hex4(d.Caps.UsagePage) << "\n"
      << "usage=" << Hex4(d.Caps.Usage) << "\n"
      << "input=" << d.Caps.InputReportByteLength << "\n"
      << "output=" << d.Caps.OutputReportByteLength << "\n"
      << "feature=" << d.Caps.FeatureReportByteLength << "\n"
      << "button_byte=" << d.ButtonByte << "\n"
      << "button_count=" << d.ButtonCount << "\n";
  for (const auto& id : d.HardwareIds) out << "id=" << id << "\n";
  return out.str();
}

// A line without '=', an empty id or a bad number rejects the whole text. pid, usage_page, usage
// and at least one id must appear, and the other fields stay 0. When a number key repeats, the
// last value wins, while ids add up. For example, "pid=42\nusage_page=000C\nusage=0001\nid=X"
// gives Pid 42, UsagePage 0x0C and Usage 1.
std::optional<Description> ParseDescription(std::string_view text) {
  Description d;
  bool havePid = false, havePage = false, haveUsage = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A final line with no newline is still read, because substr with npos takes the rest of the
    // text.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty()) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    unsigned long number = 0;
    if (key == "id") {
      if (value.empty()) return std::nullopt;
      d.HardwareIds.emplace_back(value);
      continue;
    }
    const bool hex = key == "usage_page" || key == "usage";
    // The pid may be any non-negative 32-bit signed value, and every other number fits 16 bits, so
    // the cast to word below keeps it whole.
    const unsigned long max = key == "pid" ? 0x7FFFFFFFul : 0xFFFFul;
    if (!ParseNumber(value, hex ? 16 : 10, max, number)) return std::nullopt;
    const auto word = static_cast<std::uint16_t>(number);
    if (key == "pid") d.Pid = static_cast<long>(number), havePid = true;
    else if (key == "usage_page") d.Caps.UsagePage = word, havePage = true;
    else if (key == "usage") d.Caps.Usage = word, haveUsage = true;
    else if (key == "input") d.Caps.InputReportByteLength = word;
    else if (key == "output") d.Caps.OutputReportByteLength = word;
    else if (key == "feature") d.Caps.FeatureReportByteLength = word;
    else if (key == "button_byte") d.ButtonByte = word;
    else if (key == "button_count") d.ButtonCount = word;
    // Unknown keys are skipped so that a newer virtual mouse stays readable.
  }
  if (!havePid || !havePage || !haveUsage || d.HardwareIds.empty()) return std::nullopt;
  return d;
}

std::optional<std::filesystem::path> PublishFolder() {
  const auto runtime = RuntimeFolder();
  if (!runtime) return std::nullopt;
  const auto folder = *runtime / "vhid";
  // EEXIST is accepted here because the checks on the opened descriptor decide whether an existing
  // entry is usable.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // O_NOFOLLOW makes the open fail when the entry is a symlink. Checking with fstat on this
  // descriptor then inspects exactly the directory that was opened.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  bool own = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
  // An older build made it with the default mode; inside the private runtime folder
  // nobody else could reach it, so it is only closed now.
  if (own && (st.st_mode & 077) != 0) own = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  if (!own) return std::nullopt;
  return folder;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t GetU32(std::span<const std::uint8_t> in) {
  std::uint32_t value = 0;
  // Missing bytes count as zero, so {0x01, 0x02} gives 0x0201.
  for (int i = 0; i < 4 && i < static_cast<int>(in.size()); ++i) value |= std::uint32_t{in[i]} << (8 * i);
  return value;
}

bool SendFrame(int fd, std::span<const std::uint8_t> frame) {
  for (;;) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
    // process.
    const ssize_t sent = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(frame.size())) return true;
    if (sent < 0 && errno == EINTR) continue;
    // A partial send counts as failure, with errno set to EMSGSIZE.
    if (sent >= 0) errno = EMSGSIZE;
    return false;
  }
}

long ReceiveFrame(int fd, std::vector<std::uint8_t>& frame) {
  frame.resize(kMaxFrame);
  for (;;) {
    // MSG_TRUNC makes recv return the datagram's full length even when it exceeds the buffer,
    // which is how the check below detects an oversized frame. A return of 0 means the peer
    // closed.
    const ssize_t got = ::recv(fd, frame.data(), frame.size(), MSG_TRUNC);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      frame.clear();
      return -1;
    }
    if (static_cast<std::size_t>(got) > frame.size()) {
      // Larger than any frame of the protocol: refuse it rather than act on a torn one.
      frame.clear();
      errno = EMSGSIZE;
      return -1;
    }
    frame.resize(static_cast<std::size_t>(got));
    return got;
  }
}

int ConnectSeqPacket(const std::filesystem::path& path) {
  // A peer that stopped accepting (hung or stopped) lets its backlog fill up, and a connect
  // then waits until there is room: bounded, so the caller's thread is never held for ever.
  return ConnectToOwnSocket(path, SOCK_SEQPACKET, kConnectTimeoutSeconds);
}

int ListenSeqPacket(const std::filesystem::path& path) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::listen(fd, 64) != 0) {
    // errno is saved across close so the caller sees the bind, chmod or listen error.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

}  // namespace quorv::platform::vhid
