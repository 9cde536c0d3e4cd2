#pragma once
// X keycodes (evdev code + 8 on every current X server) to the Windows virtual-key code,
// set-1 scan code and extended flag that the rest of the system works with.
#include <cstdint>

namespace quorv::hook {

struct TWindowsKey {
  std::uint8_t vkCode;    // 0 when the key has no Windows counterpart
  std::uint8_t scanCode;  // set-1, without the E0 prefix
  bool extended;          // E0-prefixed key
};

TWindowsKey WindowsKeyFromEvdev(unsigned evdevCode);
inline TWindowsKey WindowsKeyFromXKeycode(unsigned xKeycode) {
  return xKeycode >= 8 ? WindowsKeyFromEvdev(xKeycode - 8) : TWindowsKey{0, 0, false};
}

}  // namespace quorv::hook
