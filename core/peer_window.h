#pragma once
// FindPeerWindow: the other program's main window, looked up by its window class name
// (the configuration program asks for MonitorWindowClassName, the monitor for
// ConfigWindowClassName) on the window message bus. Tests may put another look-up in its place.
#include <cstdint>
#include <string_view>

namespace quorv {

// A top-level window of another program; 0 means none.
using TPeerWindowHandle = std::uintptr_t;
using TFindWindowFunction = TPeerWindowHandle (*)(std::string_view className);

TPeerWindowHandle FindPeerWindow(std::string_view className);

// Replaces the look-up; nullptr restores the message bus look-up.
void SetFindWindowFunction(TFindWindowFunction function);

}  // namespace quorv
