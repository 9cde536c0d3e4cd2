#include "core/peer_window.h"

#include "platform/window_messages.h"

namespace quorv {
namespace {

// A live endpoint of the class on the message bus stands for the peer's main window.
TPeerWindowHandle FindOnMessageBus(std::string_view className) {
  return platform::FindWindow(className) ? 1 : 0;
}

TFindWindowFunction& FindWindowFunction() {
  static TFindWindowFunction function = FindOnMessageBus;
  return function;
}

}  // namespace

TPeerWindowHandle FindPeerWindow(std::string_view className) {
  const TFindWindowFunction function = FindWindowFunction();
  return function ? function(className) : 0;
}

void SetFindWindowFunction(TFindWindowFunction function) {
  FindWindowFunction() = function ? function : FindOnMessageBus;
}

}  // namespace quorv
