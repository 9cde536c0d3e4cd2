// Frames on the message bus come from whatever connects to a window's socket. A window
// endpoint fed any bytes must handle exactly the well-formed posts, sends and raises that
// come before the first frame that is not one of ours, answer each send once, drop the
// connection at the first foreign frame or at the end of the stream, and never hang.
#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/message_frame.h"
#include "platform/window_messages.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

using namespace quorv::platform;

constexpr const char* kClass = "TFUZZFRAMES";

struct TBus {
  int argc = 1;
  char name[8] = "fuzz";
  char* argv[2] = {name, nullptr};
  QCoreApplication app{argc, argv};
  WindowEndpoint endpoint{kClass};
  int handled = 0;
  int raised = 0;

  TBus() {
    (void)quorv::fuzz::Sandbox();
    endpoint.OnMessage = [this](UINT message, WPARAM, LPARAM) {
      ++handled;
      return static_cast<LRESULT>(message) * 3;
    };
    endpoint.OnRaise = [this] { ++raised; };
    if (!endpoint.Register()) std::abort();
  }
};

TBus& Bus() {
  static TBus* bus = new TBus;  // lives for the whole run
  return *bus;
}

int Connect() {
  const auto path = EndpointSocketPath(kClass);
  if (!path) std::abort();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path->c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBus& bus = Bus();
  size = std::min<std::size_t>(size, kMessageFrameSize * 64);  // within one socket buffer

  // What a correct reader takes: whole frames, up to the first one that is not ours.
  int posts = 0, sends = 0, raises = 0;
  for (std::size_t at = 0; at + kMessageFrameSize <= size; at += kMessageFrameSize) {
    MessageFrame frame;
    std::memcpy(&frame, data + at, kMessageFrameSize);
    if (IsWellFormed(frame, MessageFrameKind::Post)) ++posts;
    else if (IsWellFormed(frame, MessageFrameKind::Send)) ++sends;
    else if (IsWellFormed(frame, MessageFrameKind::Raise)) ++raises;
    else break;
  }

  const int handledBefore = bus.handled, raisedBefore = bus.raised;
  const int fd = Connect();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n <= 0) break;  // the endpoint may drop the connection before the end
    done += static_cast<std::size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  ::fcntl(fd, F_SETFL, O_NONBLOCK);

  int replies = 0;
  std::size_t partial = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (bool closed = false; !closed;) {
    if (std::chrono::steady_clock::now() > deadline) std::abort();  // the endpoint hangs
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    char buffer[kMessageFrameSize * 8];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) closed = true;
    if (n > 0) {
      partial += static_cast<std::size_t>(n);
      replies += static_cast<int>(partial / kMessageFrameSize);
      partial %= kMessageFrameSize;
    }
  }
  ::close(fd);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();  // posts queued for the loop

  if (bus.handled - handledBefore != posts + sends || bus.raised - raisedBefore != raises) std::abort();
  if (replies != sends || partial != 0) std::abort();
  return 0;
}
