/*
 * Runs the virtual mouse as one single-threaded epoll loop. Start must come before Run. Start
 * turns SIGINT and SIGTERM into a readable descriptor, listens on the control socket and the
 * driver channel, creates the boot timer and publishes the mouse's collections. Each watched
 * descriptor is tagged in watches_ with a Kind, plus a collection index for device sockets, and
 * Run dispatches on that tag: device frames go to mouse_ or boot_, driver requests to driver_, and
 * control lines to Execute. Switching between the mouse and the boot loader unpublishes, replaces
 * collections_ and publishes again, which closes every device connection.
 */
#include "tools/virtual-mouse/server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/driver_channel.h"
#include "platform/own_user.h"
#include "platform/virtual_hid_protocol.h"
#include "tools/virtual-mouse/command_line.h"
#include "tools/virtual-mouse/feature_wire.h"

namespace quorv::vmouse {
namespace {

namespace vhid = platform::vhid;
using platform::WinError;

// A control connection whose buffered text grows past this without a newline is closed.
constexpr std::size_t kMaxCommandLine = 4096;

// Frame layout: the op byte, the 32-bit result written by PutU32, then the payload.
std::vector<std::uint8_t> Reply(std::uint8_t op, WinError result, std::span<const std::uint8_t> payload = {}) {
  std::vector<std::uint8_t> frame{op};
  vhid::PutU32(frame, result);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// Replies never wait for a slow program: one that does not read its socket loses the frame.
bool SendNow(int fd, std::span<const std::uint8_t> frame) {
  for (;;) {
    // A single non-blocking attempt: any accepted send counts as success, only EINTR is retried,
    // and EAGAIN returns false so callers drop that client.
    const ssize_t sent = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// Sends all of `text` on a non-blocking stream socket, giving up after `seconds` of no progress.
void SendWithin(int fd, const std::string& text, int seconds) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t sent = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
    pollfd wait{fd, POLLOUT, 0};
    // Each wait allows the full timeout again, so a reader that keeps taking bytes is never cut
    // off, while one that stalls loses the rest after `seconds`.
    if (::poll(&wait, 1, seconds * 1000) <= 0) return;
  }
}

int ListenStream(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string native = path.string();
  // The path must fit in sun_path together with its terminating null.
  if (native.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  ::unlink(native.c_str());
  // Permissions 0600 are set before listen; the socket is non-blocking, so Accept's loop ends once
  // no connection is pending.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::chmod(native.c_str(), 0600) != 0 ||
      ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::filesystem::path ControlSocketPath(const std::filesystem::path& runtimeFolder) {
  return runtimeFolder / "virtual-mouse.ctl";
}

Server::Server(std::filesystem::path runtimeFolder, std::string driverDeviceName)
    : runtime_(std::move(runtimeFolder)), driverName_(std::move(driverDeviceName)) {}

Server::~Server() {
  // Unpublish removes the device sockets and descriptions; the loop then closes the remaining
  // watches, the boot timer among them, and the two socket files are unlinked.
  Unpublish();
  while (!watches_.empty()) Close(watches_.begin()->first);
  ::unlink(ControlSocketPath(runtime_).c_str());
  if (const auto path = platform::DriverChannelPath(driverName_)) ::unlink(path->c_str());
  if (epoll_ >= 0) ::close(epoll_);
}

// Ownership of fd passes in: on failure it is closed here, so callers must not close it again.
bool Server::Add(int fd, Watch watch) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
    ::close(fd);
    return false;
  }
  watches_[fd] = std::move(watch);
  return true;
}

// Removed from epoll before close, and its watch, including any buffered control text, is dropped.
void Server::Close(int fd) {
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  ::close(fd);
  watches_.erase(fd);
}

bool Server::Start(std::string& error) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  // The comma operator stores the message and returns false.
  if (epoll_ < 0) return error = "epoll: " + std::string(std::strerror(errno)), false;

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signalFd < 0 || !Add(signalFd, {Kind::Signal})) return error = "signalfd failed", false;

  const int control = ListenStream(ControlSocketPath(runtime_));
  if (control < 0 || !Add(control, {Kind::Control})) {
    return error = "cannot listen on " + ControlSocketPath(runtime_).string(), false;
  }
  const auto driverPath = platform::DriverChannelPath(driverName_);
  const int driver = driverPath ? vhid::ListenSeqPacket(*driverPath) : -1;
  if (driver < 0 || !Add(driver, {Kind::Driver})) return error = "cannot host the driver \"" + driverName_ + "\"", false;
  bootTimer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  if (bootTimer_ < 0 || !Add(bootTimer_, {Kind::BootTimer})) return error = "timerfd failed", false;

  const auto folder = vhid::PublishFolder();
  if (!folder) return error = "the runtime folder is refused", false;
  publishFolder_ = *folder;
  // The process id goes into every description.
  for (auto& spec : MouseDevice::Collections(static_cast<long>(::getpid()))) collections_.push_back({std::move(spec)});
  return Publish(error);
}

bool Server::Publish(std::string& error) {
  // Already published: nothing to do.
  if (plugged_) return true;
  for (std::size_t i = 0; i < collections_.size(); ++i) {
    auto& c = collections_[i];
    const auto socketPath = publishFolder_ / (c.spec.Name + std::string(vhid::kSocketSuffix));
    c.listenFd = vhid::ListenSeqPacket(socketPath);
    if (c.listenFd < 0 || !Add(c.listenFd, {Kind::Listen, i})) {
      c.listenFd = -1;
      Unpublish();
      return error = "cannot listen on " + socketPath.string(), false;
    }
  }
  // Descriptions last: a program that sees one finds its socket listening.
  for (const auto& c : collections_) {
    const std::string text = vhid::FormatDescription(c.spec.Description);
    const auto file = publishFolder_ / (c.spec.Name + std::string(vhid::kDescriptionSuffix));
    if (!platform::WriteFileAtomically(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                       &error)) {
      // Unpublish does nothing unless plugged_ is set, so it is raised first to let Unpublish
      // remove what was already made.
      plugged_ = true;
      Unpublish();
      return false;
    }
  }
  plugged_ = true;
  return true;
}

void Server::Unpublish() {
  if (!plugged_) return;
  plugged_ = false;
  // Descriptions first, so nobody finds a device that is about to go.
  for (const auto& c : collections_) {
    ::unlink((publishFolder_ / (c.spec.Name + std::string(vhid::kDescriptionSuffix))).c_str());
  }
  // Descriptors are gathered first because Close erases from watches_, which would break the
  // iteration.
  std::vector<int> gone;
  for (const auto& [fd, watch] : watches_) {
    if (watch.kind == Kind::DeviceClient || watch.kind == Kind::Listen) gone.push_back(fd);
  }
  for (int fd : gone) Close(fd);
  // With the listening descriptors already closed above, only the socket files remain to be
  // removed.
  for (auto& c : collections_) {
    c.listenFd = -1;
    ::unlink((publishFolder_ / (c.spec.Name + std::string(vhid::kSocketSuffix))).c_str());
  }
}

int Server::Run() {
  // Flushed at once so that a process reading stdout through a pipe sees readiness as soon as the
  // listeners exist.
  std::printf("ready\n");
  std::fflush(stdout);
  epoll_event events[16];
  while (!quit_) {
    const int ready = ::epoll_wait(epoll_, events, 16, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("virtual-mouse: epoll_wait");
      return 1;
    }
    for (int i = 0; i < ready && !quit_; ++i) {
      const int fd = events[i].data.fd;
      const auto found = watches_.find(fd);
      if (found == watches_.end()) continue;  // closed by an earlier event of this round
      // The Watch is copied because its handler may erase the map entry.
      const Watch watch = found->second;
      switch (watch.kind) {
        case Kind::Signal: quit_ = true; break;
        case Kind::Control: Accept(fd, Kind::ControlClient, 0); break;
        case Kind::Driver: Accept(fd, Kind::DriverClient, 0); break;
        case Kind::Listen: Accept(fd, Kind::DeviceClient, watch.collection); break;
        case Kind::ControlClient: ServeControl(fd); break;
        case Kind::DriverClient: ServeDriver(fd); break;
        case Kind::DeviceClient: ServeDevice(fd, watch.collection); break;
        case Kind::BootTimer: BootTimerExpired(); break;
      }
    }
  }
  return 0;
}

void Server::Accept(int listenFd, Kind kind, std::size_t collection) {
  // The mouse, its driver and its command line serve this user's programs only; another
  // user's connection is closed before anything is read from it.
  for (;;) {
    // Takes connections until AcceptOwnUser returns a negative value, so one readiness event
    // drains every pending connection.
    const int fd = platform::AcceptOwnUser(listenFd);
    if (fd < 0) return;
    Add(fd, {kind, collection});
  }
}

void Server::ServeDevice(int fd, std::size_t collection) {
  std::vector<std::uint8_t> frame;
  const long got = vhid::ReceiveFrame(fd, frame);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // A zero-length read or any other error closes the connection.
  if (got <= 0) return Close(fd);
  const bool vendor = collections_[collection].spec.Vendor;
  const bool boot = collections_[collection].spec.BootLoader;
  const std::span<const std::uint8_t> payload = std::span(frame).subspan(1);
  std::vector<std::uint8_t> reply;
  switch (frame[0]) {
    case vhid::kOpen: reply = Reply(vhid::kOpen, platform::ERROR_SUCCESS); break;
    case vhid::kSetFeature:
      // Only the vendor collection takes feature reports; it goes to boot_ or mouse_ depending on
      // which persona's collection the client opened.
      reply = Reply(vhid::kSetFeature, !vendor ? platform::ERROR_INVALID_FUNCTION
                                       : boot  ? boot_.SetFeature(payload)
                                               : mouse_.SetFeature(payload));
      break;
    case vhid::kGetFeature: {
      std::vector<std::uint8_t> report(payload.begin(), payload.end());
      const WinError result = !vendor || report.empty() ? platform::ERROR_INVALID_FUNCTION
                              : boot                    ? boot_.GetFeature(report)
                                                        : mouse_.GetFeature(report);
      // Report bytes travel back only on success; a refusal carries the result alone.
      reply = Reply(vhid::kGetFeature, result, result == platform::ERROR_SUCCESS ? report : std::vector<std::uint8_t>{});
      break;
    }
    case vhid::kWriteOutput:
      // None of the mouse's collections has an output report.
      reply = Reply(vhid::kWriteOutput, platform::ERROR_INVALID_FUNCTION);
      break;
    default:
      std::fprintf(stderr, "virtual-mouse: unknown frame %u dropped the connection\n", frame[0]);
      return Close(fd);
  }
  // A boot loader that restarts before it answers leaves its connection without a reply.
  const bool unanswered = boot && boot_.TakeUnanswered();
  // An unanswered boot command closes the connection instead of replying, as does a client too
  // slow to take its reply.
  if (unanswered || !SendNow(fd, reply)) Close(fd);
  // Only after the answer went out: a change of persona closes every connection.
  if (boot) AfterBootCommand();
  else if (mouse_.TakeBootRequest()) EnterBootLoader(bootDelayMs_);
}

// Order: queued input reports are pushed first, then a finished update returns to the mouse, then
// an unplug request takes the device away.
void Server::AfterBootCommand() {
  for (const auto& report : boot_.TakeInputReports()) PushInput(report);
  if (boot_.TakeFinished()) ReturnToMouse();
  if (boot_.TakeUnplug()) Unpublish();
}

void Server::EnterBootLoader(long delayMs) {
  Unpublish();
  inBootLoader_ = true;
  boot_.Enter();
  collections_.clear();
  for (auto& spec : BootLoader::Collections(static_cast<long>(::getpid()))) collections_.push_back({std::move(spec)});
  itimerspec when{};
  // A delay of 0 publishes at once; a positive delay arms a one-shot timer (1500 ms gives 1 s and
  // 500000000 ns); "never" (-1) leaves the boot loader unpublished.
  if (delayMs == 0) {
    std::string error;
    if (!Publish(error)) std::fprintf(stderr, "virtual-mouse: %s\n", error.c_str());
  } else if (delayMs > 0) {
    when.it_value.tv_sec = delayMs / 1000;
    when.it_value.tv_nsec = (delayMs % 1000) * 1000000L;
  }
  ::timerfd_settime(bootTimer_, 0, &when, nullptr);  // a zero value disarms it
}

void Server::BootTimerExpired() {
  std::uint64_t expirations = 0;
  // Reading drains the timerfd, so it stops reporting readable.
  if (::read(bootTimer_, &expirations, sizeof expirations) <= 0) return;
  std::string error;
  // A timer that fires after the return to the mouse publishes nothing.
  if (inBootLoader_ && !Publish(error)) std::fprintf(stderr, "virtual-mouse: %s\n", error.c_str());
}

void Server::ReturnToMouse() {
  Unpublish();
  const itimerspec off{};
  ::timerfd_settime(bootTimer_, 0, &off, nullptr);
  inBootLoader_ = false;
  collections_.clear();
  for (auto& spec : MouseDevice::Collections(static_cast<long>(::getpid()))) collections_.push_back({std::move(spec)});
  std::string error;
  if (!Publish(error)) std::fprintf(stderr, "virtual-mouse: %s\n", error.c_str());
}

void Server::ServeDriver(int fd) {
  std::vector<std::uint8_t> frame;
  const long got = vhid::ReceiveFrame(fd, frame);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  // A request needs at least its two 32-bit words: the control code, then the output length; the
  // input follows them.
  if (got < 8) return Close(fd);
  const std::uint32_t code = vhid::GetU32(frame);
  const std::uint32_t outputLength = vhid::GetU32(std::span(frame).subspan(4));
  std::vector<std::uint8_t> output;
  const WinError result = driver_.Control(code, std::span(frame).subspan(8), outputLength, output);
  std::vector<std::uint8_t> reply;
  vhid::PutU32(reply, result);
  reply.insert(reply.end(), output.begin(), output.end());
  SendNow(fd, reply);
  // Closed after its single reply whether or not the send succeeded.
  Close(fd);  // one request per opening of the device
}

void Server::ServeControl(int fd) {
  // Partial text is buffered per connection in its watch until a newline arrives.
  auto& text = watches_[fd].text;
  char buffer[1024];
  const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  // End of stream or an error without a complete line closes the connection; with a line already
  // buffered, that line is still executed.
  if (got <= 0 && text.find('\n') == std::string::npos) return Close(fd);
  text.append(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
  const auto end = text.find('\n');
  if (end == std::string::npos) {
    if (text.size() > kMaxCommandLine) Close(fd);
    return;
  }
  bool ok = true;
  // Only the first line is executed; anything after it is dropped with the connection.
  const std::string output = Execute(SplitWords(text.substr(0, end)), ok);
  const std::string reply = (ok ? "ok\n" : "error ") + output;
  // The command line reads its whole answer at once; a log can be long, so this one reply
  // may wait for it, but never forever.
  SendWithin(fd, reply, 2);
  Close(fd);
}

void Server::PushInput(const std::vector<std::uint8_t>& report) {
  std::vector<std::uint8_t> frame{vhid::kInputReport};
  frame.insert(frame.end(), report.begin(), report.end());
  for (const auto& [fd, watch] : watches_) {
    // Input reports go only to clients of the current persona's vendor collection.
    if (watch.kind == Kind::DeviceClient && collections_[watch.collection].spec.Vendor) SendNow(fd, frame);
  }
}

std::string Server::Execute(const std::vector<std::string>& words, bool& ok) {
  // Starts as a failure; a verb with the wrong number of words falls through to "unknown command".
  ok = false;
  if (words.empty()) return "empty command\n";
  const std::string& verb = words[0];
  std::string why;
  if (verb == "quit" && words.size() == 1) {
    quit_ = true;
  } else if (verb == "unplug" && words.size() == 1) {
    Unpublish();
  } else if (verb == "plug" && words.size() == 1) {
    if (!Publish(why)) return why + "\n";
  } else if (verb == "keys" && words.size() == 2) {
    const auto bitmap = ParseHex24(words[1]);
    if (!bitmap) return "keys takes six hexadecimal digits\n";
    if (!plugged_) return "the mouse is unplugged\n";
    if (inBootLoader_) return "the mouse is in its boot loader\n";
    PushInput(mouse_.KeyReport(*bitmap));
  } else if (verb == "event" && words.size() == 3) {
    const auto kind = ParseDecimal(words[1], 255), value = ParseDecimal(words[2], 255);
    if (!kind || !value) return "event takes a kind and a value of 0 to 255\n";
    if (!plugged_) return "the mouse is unplugged\n";
    if (inBootLoader_) return "the mouse is in its boot loader\n";
    const auto report = mouse_.EventReport(static_cast<std::uint8_t>(*kind), static_cast<std::uint8_t>(*value), why);
    if (!report) return why + "\n";
    PushInput(*report);
  } else if (verb == "memory" && words.size() == 3) {
    const auto address = ParseDecimal(words[1], 65535), length = ParseDecimal(words[2], 65536);
    // Bounds: address up to 65535, length from 1 to 65536, sum at most 65536; address 65530 with
    // length 6 passes, with length 7 it is refused.
    if (!address || !length || *length == 0 || *address + *length > 65536) {
      return "memory takes an address and a length inside the 65536 bytes\n";
    }
    ok = true;
    return HexBytes(mouse_.Memory().subspan(*address, *length)) + "\n";
  } else if (verb == "log" && (words.size() == 1 || (words.size() == 2 && words[1] == "--clear"))) {
    std::string text;
    for (const auto& line : mouse_.Log()) text += line + "\n";
    // Printed first, then cleared, so the cleared lines still reach this reply.
    if (words.size() == 2) mouse_.ClearLog();
    ok = true;
    return text;
  } else if (verb == "driver" && words.size() == 1) {
    ok = true;
    return driver_.Describe();
  } else if (verb.rfind("boot-", 0) == 0 || verb == "firmware") {
    return ExecuteBootVerb(words, ok);
  } else {
    return "unknown command: " + verb + "\n";
  }
  ok = true;
  return "";
}

std::string Server::ExecuteBootVerb(const std::vector<std::string>& words, bool& ok) {
  ok = false;
  const std::string& verb = words[0];
  if (verb == "boot-loader" && words.size() == 1) {
    if (inBootLoader_) return "the boot loader is already there\n";
    EnterBootLoader(0);
  } else if (verb == "boot-delay" && words.size() == 2) {
    const auto ms = ParseDecimal(words[1], 600000);
    if (!ms && words[1] != "never") return "boot-delay takes milliseconds (up to 600000) or never\n";
    // "never" is stored as -1, which EnterBootLoader treats as no timer.
    bootDelayMs_ = ms ? static_cast<long>(*ms) : -1;
  } else if (verb == "boot-fault" && (words.size() == 2 || words.size() == 3)) {
    const std::string& fault = words[1];
    // A number is parsed only when three words are given, up to the last flash offset; without
    // one, the corrupt, fail-read and unplug-after faults fall to the usage message.
    const auto number = words.size() == 3 ? ParseDecimal(words[2], BootLoader::kFlashBytes - 1) : std::nullopt;
    // Faults accumulate across commands; only "none" resets all of them.
    if (fault == "none" && words.size() == 2) boot_.Faults = {};
    else if (fault == "erase" && words.size() == 2) boot_.Faults.EraseFails = true;
    else if (fault == "incompatible" && words.size() == 2) boot_.Faults.Incompatible = true;
    else if (fault == "corrupt" && number) boot_.Faults.CorruptOffset = *number;
    else if (fault == "fail-read" && number) boot_.Faults.FailRead = *number;
    else if (fault == "unplug-after" && number) boot_.Faults.UnplugAfter = *number;
    else if (fault == "unanswered" && words.size() == 3 && words[2] == "5") boot_.Faults.ConfirmUnanswered = true;
    else if (fault == "unanswered" && words.size() == 3 && words[2] == "1") boot_.Faults.FinishUnanswered = true;
    else {
      return "boot-fault takes none, erase, incompatible, corrupt OFFSET, fail-read BLOCK, unplug-after BLOCKS or "
             "unanswered 5|1\n";
    }
  } else if (verb == "firmware" && words.size() == 1) {
    ok = true;
    return std::string("mode ") + (inBootLoader_ ? "boot-loader" : "mouse") + "\n" + boot_.Describe();
  } else if (verb == "firmware" && words.size() == 3) {
    const auto offset = ParseDecimal(words[1], BootLoader::kFlashBytes - 1);
    const auto length = ParseDecimal(words[2], BootLoader::kFlashBytes);
    // The length must be at least 1 and the range must end inside the flash.
    if (!offset || !length || *length == 0 || *offset + *length > BootLoader::kFlashBytes) {
      return "firmware takes an offset and a length inside the 65536 bytes of flash\n";
    }
    ok = true;
    return HexBytes(boot_.Flash().subspan(*offset, *length)) + "\n";
  } else {
    return "unknown command: " + verb + "\n";
  }
  ok = true;
  return "";
}

}  // namespace quorv::vmouse
