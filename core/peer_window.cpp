#include "core/peer_window.h"

namespace quorv {
namespace {

TFindWindowFunction& FindWindowFunction() {
  static TFindWindowFunction function = nullptr;
  return function;
}

}  // namespace

TPeerWindowHandle FindPeerWindow(std::string_view className) {
  const TFindWindowFunction function = FindWindowFunction();
  return function ? function(className) : 0;
}

void SetFindWindowFunction(TFindWindowFunction function) { FindWindowFunction() = function; }

}  // namespace quorv
