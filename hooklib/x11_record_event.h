#pragma once
// The decoding of one event as the RECORD extension hands it over: a raw core protocol
// event of 32 bytes (type, detail, sequence, time, root, event, child, root-x, root-y,
// event-x, event-y, state, ...) in the client's byte order for a local server. The bytes
// come from the X server, so fewer than an event holds are taken as they come: what is not
// there is not read.
#include <cstddef>
#include <cstring>
#include <optional>

#include "hooklib/x11_input_recorder.h"

namespace quorv::hook {

// The event in `bytes` (`size` of them), without its keysym; nullopt when too short to
// hold the pointer's place.
inline std::optional<TRawInputEvent> DecodeRecordedEvent(const unsigned char* bytes, std::size_t size) {
  if (size < 24) return std::nullopt;
  TRawInputEvent event{};
  event.type = bytes[0] & 0x7F;  // the high bit marks an event sent by a client
  event.detail = bytes[1];
  std::memcpy(&event.time, bytes + 4, 4);
  std::memcpy(&event.rootX, bytes + 20, 2);
  std::memcpy(&event.rootY, bytes + 22, 2);
  // The server fills the state in before it handles the event, so a key is looked up
  // under the locks and modifiers it was pressed with.
  if (size >= 30) std::memcpy(&event.state, bytes + 28, 2);
  return event;
}

}  // namespace quorv::hook
