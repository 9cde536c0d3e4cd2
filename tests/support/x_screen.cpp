/*
 * Reads window placement and pixels straight from the X server. TopLevelOfSize scans the root's
 * children for a viewable window of one size, and ScreenPixels copies an area of the root window
 * as colour values.
 */
#include "tests/support/x_screen.h"

// Last: Xlib's macros (None, Status...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorv::test {

std::optional<ShownWindow> TopLevelOfSize(Display* display, int width, int height) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::optional<ShownWindow> found;
  // XQueryTree returns zero on failure, and its child list must be freed with XFree.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width == width &&
        a.height == height)
      found = ShownWindow{a.x, a.y, a.width, a.height, children[i]};
  }
  if (children) XFree(children);
  return found;
}

std::vector<unsigned long> ScreenPixels(Display* display, int x, int y, int width, int height) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

}  // namespace quorv::test
