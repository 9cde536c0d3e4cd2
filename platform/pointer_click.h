#pragma once
// A left click played at a point of the screen, as the user would make it, for a window
// that puts the keyboard into one of its boxes by clicking there. X11 with the XTEST
// extension; elsewhere it does nothing.
#include <cstdint>

namespace quorv::platform {

// Moves the pointer to (x, y), in screen coordinates, and plays a left press there and,
// 50 ms later, its release. Only when `window` (an X window id) is the topmost window at
// that point, so the click can land nowhere else: false, with the pointer left where it
// was, when there is no X display or no XTEST, when the point lies outside the window or
// another window lies over it there.
bool ClickLeftOnWindowAt(std::uintptr_t window, int x, int y);

}  // namespace quorv::platform
