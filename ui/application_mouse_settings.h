#pragma once
// The system mouse settings layer as a program with windows uses it: the double-click
// time and the wheel scroll lines reach the program's own widgets (Qt's double-click
// interval and wheel scroll lines), both when they are set and, at start, from the values
// stored per user, so the two programs and every later run agree on them.
namespace quorv {

// Call once the application object exists, on the main thread.
void InstallApplicationMouseSettings();

}  // namespace quorv
