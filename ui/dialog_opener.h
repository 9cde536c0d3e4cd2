#pragma once
// The window a dialog belongs to. Most dialogs are opened without a parent widget, yet
// each is opened from a window: the one the user was working in. The dialog is made
// transient for that window, so a window manager keeps it above its opener and minimizes
// and restores the two together. Left to itself, Qt ties such a dialog to the
// application's hidden leader window, and a window manager may then restore the opener
// alone while the modal dialog stays iconic: the opener looks frozen, every click on it
// blocked by a dialog nobody can see.
class QWidget;

namespace quorv {

// The window that opens a dialog now: `parent`'s window when one is given; else the
// modal dialog on top, since nothing else takes input while it is shown; else the active
// window. A popup stands for the window it belongs to. Null when there is none.
QWidget* DialogOpener(QWidget* parent = nullptr);

// Makes the window `dialog` transient for the window of `opener`, when that window is
// shown. It makes the dialog's native window: a dialog that places itself does so first,
// because a frameless window moved after it exists and before it is mapped may never learn
// where the window manager put it.
void MakeTransientFor(QWidget& dialog, QWidget* opener);

}  // namespace quorv
