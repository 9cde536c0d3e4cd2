#include "platform/pointer_click.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace quorv::platform {
namespace {

constexpr auto kPressToRelease = std::chrono::milliseconds(50);

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// An id that is no window (closed meanwhile, or never one) must end in a false result, not
// in Xlib's default handler, which ends the program.
bool gXError = false;
int NoteXError(Display*, XErrorEvent*) {
  gXError = true;
  return 0;
}

class TQuietErrors {
 public:
  TQuietErrors() : previous_(XSetErrorHandler(NoteXError)) { gXError = false; }
  ~TQuietErrors() { XSetErrorHandler(previous_); }
  TQuietErrors(const TQuietErrors&) = delete;
  TQuietErrors& operator=(const TQuietErrors&) = delete;

 private:
  XErrorHandler previous_;
};

// The child of the root that holds `window`: the window itself, or the frame a window
// manager put around it; 0 when there is none.
Window TopLevelOf(Display* display, Window root, Window window) {
  Window current = window;
  for (int depth = 0; depth < 64; ++depth) {
    Window rootOut = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, current, &rootOut, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == 0) return 0;  // `current` is the root itself
    if (parent == root) return current;
    current = parent;
  }
  return 0;
}

// The child of the root that lies on top at (x, y); 0 when none does.
Window TopmostAt(Display* display, Window root, int x, int y) {
  Window rootOut = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &rootOut, &parent, &children, &count)) return 0;
  Window found = 0;
  // The children come bottom first.
  for (unsigned int i = count; i-- > 0;) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    const int width = attributes.width + 2 * attributes.border_width;
    const int height = attributes.height + 2 * attributes.border_width;
    if (x >= attributes.x && y >= attributes.y && x < attributes.x + width && y < attributes.y + height) {
      found = children[i];
      break;
    }
  }
  if (children) XFree(children);
  return found;
}

bool PointIsOnTopOf(Display* display, Window window, int x, int y, Window& root) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  root = attributes.root;
  int wx = 0;
  int wy = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, root, window, x, y, &wx, &wy, &child)) return false;
  if (wx < 0 || wy < 0 || wx >= attributes.width || wy >= attributes.height) return false;
  const Window top = TopLevelOf(display, root, window);
  return top != 0 && TopmostAt(display, root, x, y) == top;
}

}  // namespace

bool ClickLeftOnWindowAt(std::uintptr_t window, int x, int y) {
  if (window == 0) return false;
  const DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return false;
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(display.get(), &event, &error, &major, &minor)) return false;

  Window root = 0;
  {
    const TQuietErrors quiet;
    const bool onTop = PointIsOnTopOf(display.get(), static_cast<Window>(window), x, y, root);
    XSync(display.get(), False);
    if (!onTop || gXError) return false;
  }
  XWarpPointer(display.get(), None, root, 0, 0, 0, 0, x, y);
  XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
  XSync(display.get(), False);
  std::this_thread::sleep_for(kPressToRelease);
  XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
  XSync(display.get(), False);
  return true;
}

}  // namespace quorv::platform
