#pragma once
// Whether an X display really takes clients. Xvfb announces its number once it listens, yet
// on a busy machine with many servers starting and stopping a first client can still be
// turned away; whoever starts something on a fresh display asks this first.
#include <chrono>
#include <string>

typedef struct _XDisplay Display;  // as Xlib names it, without Xlib's macros

namespace quorv::test {

// A connection to `display`, tried until one is made or `within` has passed; null then.
// The caller closes it (XCloseDisplay).
Display* ConnectWithin(const std::string& display, std::chrono::milliseconds within);
// Whether `display` takes a client within that time.
bool DisplayAccepts(const std::string& display, std::chrono::milliseconds within);

}  // namespace quorv::test
