// The microphone mute through a private PulseAudio daemon with a null recording source.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio_endpoint.h"
#include "tests/support/pulse_server.h"

namespace quorv {
namespace {

// Skips the test, naming the server's error, when the private PulseAudio daemon could not be
// started.
#define REQUIRE_SERVER(server) \
  if (!(server).Started()) GTEST_SKIP() << "no private sound server: " << (server).Error()

TEST(Microphone, TwoTogglesLeaveTheMicrophoneAsItWas) {
  test::PulseServer server;
  REQUIRE_SERVER(server);
  platform::AudioEndpoint endpoint;
  ASSERT_EQ(server.SourceMute(), false);
  EXPECT_TRUE(endpoint.ToggleDefaultSourceMute());
  EXPECT_EQ(server.SourceMute(), true);
  EXPECT_EQ(endpoint.DefaultSourceMute(), true);
  EXPECT_TRUE(endpoint.ToggleDefaultSourceMute());
  EXPECT_EQ(server.SourceMute(), false);
}

TEST(Microphone, NoSourceDoesNothingAndAPluggedSourceWorksAtTheNextToggle) {
  test::PulseServer server(/*withSource=*/false);
  REQUIRE_SERVER(server);
  platform::AudioEndpoint endpoint;
  // With no recording source, a toggle fails. A source loaded and made the default afterwards is
  // picked up by the next toggle, so the default is looked up again at each toggle.
  EXPECT_FALSE(endpoint.ToggleDefaultSourceMute());
  EXPECT_FALSE(endpoint.DefaultSourceName().has_value());
  const auto module = server.LoadNullSource("testmic");
  ASSERT_TRUE(module.has_value());
  ASSERT_TRUE(server.Pactl("set-default-source testmic"));
  EXPECT_TRUE(endpoint.ToggleDefaultSourceMute());
  EXPECT_EQ(server.SourceMute(), true);
}

TEST(Microphone, FollowsAMicrophoneChangedAfterStart) {
  test::PulseServer server;
  REQUIRE_SERVER(server);
  platform::AudioEndpoint endpoint;
  // The endpoint reads the default source name on each call: the toggle after the change mutes
  // othermic and leaves testmic as it was.
  ASSERT_EQ(endpoint.DefaultSourceName(), "testmic");
  ASSERT_TRUE(server.LoadNullSource("othermic"));
  ASSERT_TRUE(server.Pactl("set-default-source othermic"));
  EXPECT_TRUE(endpoint.ToggleDefaultSourceMute());
  EXPECT_EQ(server.SourceMute("othermic"), true);
  EXPECT_EQ(server.SourceMute("testmic"), false);
}

TEST(Microphone, ReconnectsAfterTheServerWentAway) {
  auto first = std::make_unique<test::PulseServer>();
  REQUIRE_SERVER(*first);
  platform::AudioEndpoint endpoint;
  ASSERT_TRUE(endpoint.Connect());
  first->Stop();
  // A failed toggle does not leave the endpoint useless: the next toggle connects to the new
  // server and mutes its source.
  EXPECT_FALSE(endpoint.ToggleDefaultSourceMute());  // nothing there: quietly nothing
  first.reset();
  test::PulseServer second;  // a new server (a new address in PULSE_SERVER)
  REQUIRE_SERVER(second);
  EXPECT_TRUE(endpoint.ToggleDefaultSourceMute());
  EXPECT_EQ(second.SourceMute(), true);
}

TEST(Microphone, NoServerMeansNothingHappens) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/quorv/native", 1);
  platform::AudioEndpoint endpoint;
  EXPECT_FALSE(endpoint.Connect());
  EXPECT_FALSE(endpoint.ToggleDefaultSourceMute());
  EXPECT_FALSE(endpoint.DefaultSourceMute().has_value());
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace quorv
