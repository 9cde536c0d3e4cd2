/*
 * Asks the X server whether any client owns the default screen's compositing-manager selection, on
 * a connection opened and closed within the call.
 */
#include "platform/x11_compositing.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <string>

namespace quorv::platform {

std::optional<bool> X11CompositingManagerRunning() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return std::nullopt;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  // For screen 0 the name is _NET_WM_CM_S0.
  const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  const Atom atom = XInternAtom(display, selection.c_str(), False);
  const bool running = XGetSelectionOwner(display, atom) != None;
  XCloseDisplay(display);
  return running;
}

}  // namespace quorv::platform
