#pragma once
// What a private X server without a window manager shows, read from its own records: the
// programs' windows are the root's children, and the screen's pixels are the root's.
#include <optional>
#include <vector>

typedef struct _XDisplay Display;  // as Xlib names it, without Xlib's macros

namespace quorv::test {

// A top-level window where the X server shows it.
struct ShownWindow {
  int X = 0, Y = 0, Width = 0, Height = 0;
  unsigned long Id = 0;
};

// The viewable top-level window of exactly this size; the last one listed when there are several.
std::optional<ShownWindow> TopLevelOfSize(Display* display, int width, int height);
// The colour of every pixel of the area on the screen, as 0xRRGGBB, row by row; none when
// the area cannot be read.
std::vector<unsigned long> ScreenPixels(Display* display, int x, int y, int width, int height);

}  // namespace quorv::test
