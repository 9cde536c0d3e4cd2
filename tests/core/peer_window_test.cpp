/*
 * With no replacement, FindPeerWindow returns 0 for an unregistered class. SetFindWindowFunction
 * substitutes a lookup that answers per class name, and passing nullptr restores the default.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/peer_window.h"
#include "core/program_constants.h"

namespace quorv {
namespace {

TEST(FindPeerWindow, LooksOnTheMessageBusUnlessReplaced) {
  EXPECT_EQ(FindPeerWindow(MonitorWindowClassName), 0u);  // nobody registered in this private home
  SetFindWindowFunction([](std::string_view className) -> TPeerWindowHandle {
    return className == MonitorWindowClassName ? 42 : 0;
  });
  EXPECT_EQ(FindPeerWindow(MonitorWindowClassName), 42u);
  EXPECT_EQ(FindPeerWindow(ConfigWindowClassName), 0u);
  SetFindWindowFunction(nullptr);
  EXPECT_EQ(FindPeerWindow(MonitorWindowClassName), 0u);
}

}  // namespace
}  // namespace quorv
