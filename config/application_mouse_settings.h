#pragma once
// The system mouse settings layer as a program with windows uses it: the double-click
// time reaches the program's own widgets (Qt's double-click interval), both when it is set
// and, at start, from the value stored per user, so the two programs and every later run
// agree on it.
namespace quorv {

// Call once the application object exists, on the main thread.
void InstallApplicationMouseSettings();

}  // namespace quorv
