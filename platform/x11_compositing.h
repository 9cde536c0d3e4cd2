#pragma once
// Whether an X screen is composited: only then does what lies under a window show through
// its translucent pixels. Without a compositing manager they are drawn black.
#include <optional>

namespace quorv::platform {

// Whether a compositing manager owns the _NET_WM_CM_S<n> selection of the default screen of
// the X display named by $DISPLAY; nullopt when no X display can be reached. Each call
// opens a connection of its own, so any thread may make it.
std::optional<bool> X11CompositingManagerRunning();

}  // namespace quorv::platform
