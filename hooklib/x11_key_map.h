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

// The same, for a key whose meaning depends on the keyboard's state: the keypad's digit keys
// are cursor keys with NumLock off (or with Shift, as the keyboard map has it), and Windows
// reports them so, as the cursor key's code on the keypad's scan code, without the extended
// flag. `keysym` is what the key means now, under the state its event came with (0 when not
// known: the key is taken as a digit key); every other key is mapped by its code alone.
TWindowsKey WindowsKeyFromXKeycode(unsigned xKeycode, unsigned long keysym);

}  // namespace quorv::hook
