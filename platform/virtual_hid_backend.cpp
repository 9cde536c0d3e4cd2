/*
 * Presents virtual mice, each published as a description file and a seqpacket socket in one
 * folder, through the HID backend interface. Enumerate and Open accept only descriptions that the
 * user's own file reader returns and whose writer process is still alive. VirtualHidDevice sends
 * one frame per request and reads frames until a reply appears, queueing input reports that arrive
 * meanwhile so ReadInput can return them later. VirtualChangeMonitor turns inotify events for
 * description files into arrivals and removals keyed by the same path strings that Enumerate
 * produces.
 */
#include "platform/virtual_hid_backend.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/own_user.h"
#include "platform/virtual_hid_protocol.h"

namespace quorv::platform {
namespace {

namespace fs = std::filesystem;

// A handle buffers this many input reports that nobody read yet, as the Windows HID
// driver does by default; older ones are dropped first.
constexpr std::size_t kInputBufferReports = 32;
// A device that does not answer a request within this time is treated as hung.
constexpr int kReplyTimeoutSeconds = 5;

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsDescriptionName(std::string_view name) {
  // Dot-files are skipped so that temporary files in the folder are not taken for devices.
  return !name.empty() && name.front() != '.' && EndsWith(name, vhid::kDescriptionSuffix);
}

// Precondition: name ends with the description suffix, as IsDescriptionName checks, or the
// substring length would underflow.
std::string StemOf(std::string_view name) { return std::string(name.substr(0, name.size() - vhid::kDescriptionSuffix.size())); }

std::string PathFor(const fs::path& folder, const std::string& stem) {
  return std::string(vhid::kPathPrefix) + (folder / (stem + std::string(vhid::kSocketSuffix))).string();
}

// EPERM from kill means the process exists but cannot be signalled, which still counts as alive.
bool ProcessAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// Far more than any description holds.
constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;

std::optional<vhid::Description> ReadDescription(const fs::path& file) {
  // Only a description the user's own virtual mouse wrote describes a device.
  const auto text = ReadOwnFile(file, kMaxDescriptionBytes);
  if (!text) return std::nullopt;
  auto description = vhid::ParseDescription(*text);
  // A virtual mouse that died without cleaning up leaves its files behind; they are not devices.
  if (!description || !ProcessAlive(description->Pid)) return std::nullopt;
  return description;
}

class VirtualHidDevice final : public HidDevice {
 public:
  VirtualHidDevice(int fd, vhid::Description description) : fd_(fd), description_(std::move(description)) {}
  ~VirtualHidDevice() override { ::close(fd_); }

  WinError SetFeature(std::span<const std::uint8_t> report) override {
    std::vector<std::uint8_t> reply;
    return Request(vhid::kSetFeature, report, reply);
  }

  WinError GetFeature(std::span<std::uint8_t> report) override {
    std::vector<std::uint8_t> reply;
    const WinError result = Request(vhid::kGetFeature, report, reply);
    if (result != ERROR_SUCCESS) return result;
    if (reply.size() != report.size()) return ERROR_GEN_FAILURE;
    std::copy(reply.begin(), reply.end(), report.begin());
    return ERROR_SUCCESS;
  }

  WinError WriteOutput(std::span<const std::uint8_t> report) override {
    std::vector<std::uint8_t> reply;
    return Request(vhid::kWriteOutput, report, reply);
  }

  WinError ReadInput(std::vector<std::uint8_t>& report, int stopFd) override {
    for (;;) {
      // Queued reports are handed out before the socket is polled again, oldest first.
      if (!pending_.empty()) {
        report = std::move(pending_.front());
        pending_.pop_front();
        return ERROR_SUCCESS;
      }
      // The device first: without a stop descriptor only the device is waited for.
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
      // A timeout of -1 waits without limit; only the stop descriptor or device activity ends the
      // wait.
      const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, -1);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return WinErrorFromErrno(errno);
      }
      // The stop descriptor is checked before the device, so a stop wins even when a report is
      // also waiting.
      if (stopFd >= 0 && (fds[1].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL))) return ERROR_OPERATION_ABORTED;
      pollfd& device = fds[0];
      if (device.revents & POLLNVAL) return ERROR_INVALID_HANDLE;
      // With nothing set on the device, the loop polls again instead of reading a frame.
      if (device.revents == 0) continue;
      if (const WinError gone = ReceiveOne(); gone != ERROR_SUCCESS) return gone;
    }
  }

  std::size_t MaxButtonUsages() const override { return description_.ButtonCount; }

  std::vector<std::uint16_t> ButtonUsages(std::span<const std::uint8_t> report) const override {
    std::vector<std::uint16_t> usages;
    for (std::uint16_t i = 0; i < description_.ButtonCount; ++i) {
      const std::size_t byte = description_.ButtonByte + i / 8u;
      // Button i sits in bit i%8 of byte ButtonByte + i/8 and has usage i+1: with ButtonByte 1, a
      // report byte 1 of 0x05 gives usages 1 and 3; bytes past the report's end count as up.
      if (byte < report.size() && (report[byte] >> (i % 8)) & 1u) usages.push_back(static_cast<std::uint16_t>(i + 1));
    }
    return usages;
  }

  // The handshake that registers this handle with the device.
  WinError OpenHandshake() {
    std::vector<std::uint8_t> reply;
    return Request(vhid::kOpen, {}, reply);
  }

 private:
  // Takes one frame off the socket: an input report is queued, a reply is kept for Request.
  WinError ReceiveOne() {
    const long got = vhid::ReceiveFrame(fd_, frame_);
    if (got == 0) return ERROR_DEVICE_NOT_CONNECTED;
    // EAGAIN here comes from the SO_RCVTIMEO set in Open, after five seconds without a frame.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? ERROR_TIMEOUT : WinErrorFromErrno(errno);
    if (frame_[0] == vhid::kInputReport) QueueInput();
    else reply_ = frame_;
    return ERROR_SUCCESS;
  }

  void QueueInput() {
    std::vector<std::uint8_t> report(frame_.begin() + 1, frame_.end());
    // Windows hands every input report of a collection over at the collection's input length.
    report.resize(description_.Caps.InputReportByteLength, 0);
    // When 32 reports are already waiting, the oldest is dropped to make room.
    if (pending_.size() == kInputBufferReports) pending_.pop_front();
    pending_.push_back(std::move(report));
  }

  WinError Request(vhid::Op op, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& replyPayload) {
    std::vector<std::uint8_t> frame;
    frame.reserve(payload.size() + 1);
    frame.push_back(op);
    frame.insert(frame.end(), payload.begin(), payload.end());
    if (!vhid::SendFrame(fd_, frame)) return WinErrorFromErrno(errno);
    reply_.clear();
    // Input reports that arrive while a reply is awaited are queued, not lost; a reply frame is
    // never empty, so the loop ends on the first one.
    while (reply_.empty()) {
      if (const WinError gone = ReceiveOne(); gone != ERROR_SUCCESS) return gone;
    }
    // A reply is the echoed op, a four-byte result and then the payload; anything shorter or for
    // another op is a general failure.
    if (reply_.size() < 5 || reply_[0] != op) return ERROR_GEN_FAILURE;
    const WinError result = vhid::GetU32(std::span(reply_).subspan(1, 4));
    replyPayload.assign(reply_.begin() + 5, reply_.end());
    return result;
  }

  int fd_;
  vhid::Description description_;
  std::deque<std::vector<std::uint8_t>> pending_;
  std::vector<std::uint8_t> frame_;
  std::vector<std::uint8_t> reply_;
};

class VirtualChangeMonitor final : public HidChangeMonitor {
 public:
  VirtualChangeMonitor(int fd, fs::path folder) : fd_(fd), folder_(std::move(folder)) {}
  ~VirtualChangeMonitor() override { ::close(fd_); }
  int Fd() const override { return fd_; }

  std::vector<HidChange> Drain() override {
    std::vector<HidChange> changes;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      // The descriptor is non-blocking, so the loop ends once the queued events are read.
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Each event is followed by len bytes of name, so the next one starts at header size plus
        // len.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0 || !IsDescriptionName(event->name)) continue;
        // Only renames into the folder count as arrivals, so a description counts as published
        // once it is complete.
        const bool arrival = event->mask & IN_MOVED_TO;
        const bool removal = event->mask & (IN_DELETE | IN_MOVED_FROM);
        if (!arrival && !removal) continue;
        changes.push_back({arrival ? HidChange::Arrival : HidChange::Removal, PathFor(folder_, StemOf(event->name))});
      }
    }
    return changes;
  }

 private:
  int fd_;
  fs::path folder_;
};

class VirtualHidBackend final : public HidBackend {
 public:
  std::vector<HidInterfaceInfo> Enumerate() override {
    std::vector<HidInterfaceInfo> found;
    const auto folder = vhid::PublishFolder();
    if (!folder) return found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(*folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!IsDescriptionName(name)) continue;
      auto description = ReadDescription(entry.path());
      if (!description) continue;
      found.push_back({PathFor(*folder, StemOf(name)), std::move(description->HardwareIds), description->Caps});
    }
    // Directory order is arbitrary; a stable order keeps "the last one served" stable.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.Path < b.Path; });
    return found;
  }

  // A path is ours exactly when it starts with the prefix that PathFor puts in front.
  bool Owns(const std::string& path) const override { return path.rfind(vhid::kPathPrefix, 0) == 0; }

  std::unique_ptr<HidDevice> Open(const std::string& path, WinError& error) override {
    // Starts pessimistic so every early return reports the device as not connected.
    error = ERROR_DEVICE_NOT_CONNECTED;
    if (!Owns(path)) return nullptr;
    const fs::path socketPath = path.substr(vhid::kPathPrefix.size());
    fs::path descriptionPath = socketPath;
    // The description is looked up beside the socket, with the socket's extension replaced, and
    // must still name a live process.
    descriptionPath.replace_extension(std::string(vhid::kDescriptionSuffix));
    auto description = ReadDescription(descriptionPath);
    if (!description) return nullptr;
    const int fd = vhid::ConnectSeqPacket(socketPath);
    if (fd < 0) {
      error = errno == ENOENT ? ERROR_DEVICE_NOT_CONNECTED : WinErrorFromErrno(errno);
      return nullptr;
    }
    const timeval timeout{kReplyTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    auto device = std::make_unique<VirtualHidDevice>(fd, std::move(*description));
    // The device is returned only after it has accepted the open handshake; otherwise the
    // unique_ptr closes the socket.
    error = device->OpenHandshake();
    if (error != ERROR_SUCCESS) return nullptr;
    return device;
  }

  std::unique_ptr<HidChangeMonitor> CreateChangeMonitor() override {
    const auto folder = vhid::PublishFolder();
    if (!folder) return nullptr;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    // The events match what Drain keeps: arrivals by rename, removals by deletion or rename away.
    if (::inotify_add_watch(fd, folder->c_str(), IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM) < 0) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<VirtualChangeMonitor>(fd, *folder);
  }
};

}  // namespace

std::shared_ptr<HidBackend> CreateVirtualHidBackend() { return std::make_shared<VirtualHidBackend>(); }

}  // namespace quorv::platform
