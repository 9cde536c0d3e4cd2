#pragma once
// The other end of a SEQPACKET socket in the runtime folder, for targets whose input is
// what a peer (the virtual mouse, the stand-in driver) answers. It serves one connection
// at a time on a thread of its own: each frame it receives is answered with the next
// group of scripted frames (a group goes out unasked when no request comes within a few
// milliseconds, as input reports do), and the connection is closed once the script is done
// or the client has closed its side, so the client never waits for a reply that cannot come.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/own_user.h"
#include "platform/virtual_hid_protocol.h"

namespace quorv::fuzz {

using TFrame = std::vector<std::uint8_t>;
using TScript = std::vector<std::vector<TFrame>>;  // one group of frames per request

class TScriptedPeer {
 public:
  explicit TScriptedPeer(const std::filesystem::path& socketPath)
      : listener_(platform::vhid::ListenSeqPacket(socketPath)) {
    if (listener_ < 0) std::abort();
  }

  // Serves the next connection with `script` until Finish.
  void Start(TScript script) {
    done_ = false;
    thread_ = std::thread([this, script = std::move(script)] { Serve(script); });
  }
  void Finish() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Waits for `fd` to be readable until Finish is called (false then), or for at most
  // `limitMs` when that is not negative (false then too).
  bool WaitReadable(int fd, int limitMs = -1) {
    pollfd p{fd, POLLIN, 0};
    for (int waited = 0; !done_ && (limitMs < 0 || waited < limitMs); waited += 5) {
      if (::poll(&p, 1, 5) > 0) return true;
    }
    return false;
  }

  void Serve(const TScript& script) {
    int fd = -1;
    while (fd < 0) {
      if (!WaitReadable(listener_)) return;
      fd = platform::AcceptOwnUser(listener_);
    }
    TFrame request;
    for (const auto& group : script) {
      if (done_) break;
      if (WaitReadable(fd, kUnaskedAfterMs) && platform::vhid::ReceiveFrame(fd, request) <= 0) break;
      bool sent = true;
      for (const TFrame& frame : group) sent = sent && platform::vhid::SendFrame(fd, frame);
      if (!sent) break;
    }
    ::close(fd);
  }

  static constexpr int kUnaskedAfterMs = 10;
  int listener_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace quorv::fuzz
