#pragma once
// The one record that travels on a window endpoint's socket. Every frame has the same
// fixed size, so a reader never trusts a length from the other side: it takes exactly
// kMessageFrameSize bytes, checks them, and drops the connection on anything else.
// Both ends run on the same machine, so the fields are in host byte order.
#include <cstdint>

namespace quorv::platform {

constexpr std::uint32_t kMessageFrameMagic = 0x31424D51;  // "QMB1"

enum class MessageFrameKind : std::uint32_t {
  Post = 1,   // handle later on the receiver's event loop, no answer
  Send = 2,   // handle now and answer with a Reply on the same connection
  Reply = 3,  // the handler's result for a Send (receiver to sender only)
  Raise = 4,  // show the main window and bring it to the front, no answer
};

struct MessageFrame {
  std::uint32_t magic = kMessageFrameMagic;
  std::uint32_t kind = 0;
  std::uint32_t message = 0;
  std::uint32_t reserved = 0;  // always 0; anything else marks a foreign or broken writer
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
  std::int64_t result = 0;
};

constexpr unsigned kMessageFrameSize = 40;
static_assert(sizeof(MessageFrame) == kMessageFrameSize);

// True for a frame a well-behaved writer could have produced with the given kind.
inline bool IsWellFormed(const MessageFrame& frame, MessageFrameKind kind) {
  return frame.magic == kMessageFrameMagic && frame.kind == static_cast<std::uint32_t>(kind) && frame.reserved == 0;
}

}  // namespace quorv::platform
