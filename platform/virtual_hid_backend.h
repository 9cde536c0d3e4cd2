#pragma once
// The HID backend that sees the devices the `virtual-mouse` process publishes in the
// per-user runtime folder, as if they were plugged-in hardware (see virtual_hid_protocol.h
// for the wire). Arrival and removal come from an inotify watch on the publishing folder.
#include <memory>

#include "platform/hid_backend.h"

namespace quorv::platform {

std::shared_ptr<HidBackend> CreateVirtualHidBackend();

}  // namespace quorv::platform
