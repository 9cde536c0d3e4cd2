#pragma once
// FindPeerWindow: the other program's main window, looked up by its window class name
// (the configuration program asks for MonitorWindowClassName, the monitor for
// ConfigWindowClassName). The look-up itself belongs to the window message layer; until
// a program installs it with SetFindWindowFunction, no peer is ever found, which is what
// callers already handle: a message to a program that is not running is lost.
#include <cstdint>
#include <string_view>

namespace quorv {

// A top-level window of another program; 0 means none.
using TPeerWindowHandle = std::uintptr_t;
using TFindWindowFunction = TPeerWindowHandle (*)(std::string_view className);

TPeerWindowHandle FindPeerWindow(std::string_view className);

// Installs the window message layer's look-up; nullptr restores "no peer".
void SetFindWindowFunction(TFindWindowFunction function);

}  // namespace quorv
