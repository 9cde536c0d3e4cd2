#pragma once
// Qt learns that the window manager brought a minimized window back from the window's
// WM_STATE, which it reads when it gets round to the change, not when the change happened.
// When a window the program minimized itself is restored before the program looks (it was
// busy, or the restore came quickly), Qt reads "normal" for the minimize as well as for the
// restore, sees no change, and goes on believing the window minimized while it is on the
// screen: the window's own minimize button then does nothing. The window system's mapping
// tells the truth: a minimized window that was taken off the screen and is put back on it
// has been restored, and FollowRestores makes the window's state say so.
class QWidget;

namespace quorv {

// Watches `window` (a top-level window) for as long as it lives.
void FollowRestores(QWidget& window);

}  // namespace quorv
