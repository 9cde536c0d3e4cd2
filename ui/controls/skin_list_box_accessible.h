#pragma once
// What a screen reader is told of a TSkinListBox and its rows. Qt's own interface for
// lists calls the current row focused whether or not the list has the keyboard, so a list
// the user tabbed away from kept reading one of its rows as focused beside the control that
// really had the keyboard. Here a row is focused only while its list has the keyboard and
// the row is the current one; a row out of view, or of a hidden list, is invisible.

namespace quorv {

// Makes every TSkinListBox answer through these interfaces; called by the list itself.
void InstallListBoxAccessible();

}  // namespace quorv
