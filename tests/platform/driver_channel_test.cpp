#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/driver_channel.h"
#include "platform/virtual_hid_protocol.h"
#include "tests/support/test_home.h"

namespace quorv::platform {
namespace {

// A driver stand-in that stopped accepting (a hung or stopped virtual mouse) lets its
// backlog fill up. Opening the device is then refused after a while, as a device that
// does not open is: the caller, often the main thread, is never held for ever.
TEST(DriverChannel, OpeningAHungDriverGivesUp) {
  test::TestHome home;
  const auto path = DriverChannelPath("hungdriver");
  ASSERT_TRUE(path);
  const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path->c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 0), 0);  // never accepts: one connection fills the backlog
  const int first = vhid::ConnectSeqPacket(*path);
  ASSERT_GE(first, 0);

  auto request = std::async(std::launch::async, [] {
    std::vector<std::uint8_t> output;
    return DriverIoControl("hungdriver", 1, {}, 0, output);
  });
  const bool returned = request.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  ::close(listener);  // releases a connect still waiting, so the test itself ends
  ::close(first);
  EXPECT_TRUE(returned);
  EXPECT_EQ(request.get(), ERROR_NOT_READY);
}

}  // namespace
}  // namespace quorv::platform
